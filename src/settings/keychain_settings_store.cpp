/*
 * Builds a settings store on two keychain entries of one service: the one belonging to this
 * folder's file and the older shared one.
 */
#include "settings/keychain_settings_store.h"

#include "settings/keychain_credential_store.h"
#include "settings/settings_map.h"

#include <string>

namespace quillmere {

std::shared_ptr<SettingsStore> keychain_settings_store(const std::filesystem::path& folder,
                                                       std::string_view service) {
    auto own = std::make_shared<KeychainCredentialStore>(std::string(service),
                                                         token_entry_key(folder / SETTINGS_FILE));
    // Has to be called on the object the store gets, since the pending answer is kept in it.
    own->begin_read();
    auto store = std::make_shared<SettingsStore>(folder, own);
    store->take_over_shared_entry(std::make_shared<KeychainCredentialStore>(
        std::string(service), std::string(SHARED_TOKEN_KEY)));
    return store;
}

}  // namespace quillmere
