#pragma once

#include "app/window_seams.h"
#include "net/network_service_client.h"
#include "settings/settings_store.h"
#include "support/memory_credential_store.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quillmere::testing {

// The seams of the program as it runs for a user, for the test programs that start it whole:
// the DeepSeek calls go to the loopback server at `api_base`, trusted through `ca_file`, and the
// settings file in `folder` keeps its token in memory, away from the user's keyring. Makes the
// real seams, so it asks for the token's read as real_seams() does.
inline WindowSeams loopback_window_seams(const std::filesystem::path& folder,
                                         const std::string& api_base, const std::string& ca_file) {
    WindowSeams seams = real_seams();
    seams.service =
        std::make_shared<NetworkServiceClient>(DeepSeekEndpoint{api_base, NET_TIMEOUT, ca_file});
    seams.store =
        std::make_shared<SettingsStore>(folder, std::make_shared<MemoryCredentialStore>());
    return seams;
}

}  // namespace quillmere::testing
