#pragma once

#include "settings/settings_store.h"
#include "settings/token_entry.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace quillmere {

// The settings file in `folder`, its token in the desktop's password store under `service`, in
// the entry that belongs to that file (token_entry_key()); the entry every copy shared before is
// taken over as SettingsStore::take_over_shared_entry() says. The token's read is sent to the
// store at once, so that its round trip runs while the caller goes on; the settings load collects
// the answer. Needs the QCoreApplication to exist.
std::shared_ptr<SettingsStore> keychain_settings_store(const std::filesystem::path& folder,
                                                       std::string_view service = TOKEN_SERVICE);

}  // namespace quillmere
