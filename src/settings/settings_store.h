#pragma once

#include "settings/settings_map.h"

#include <filesystem>
#include <memory>

namespace quillmere {

class CredentialStore;

// The settings file in one directory, with the API token kept in a credential store.
class SettingsStore {
public:
    SettingsStore(std::filesystem::path directory, std::shared_ptr<CredentialStore> credentials);
    ~SettingsStore();

    // The complete mapping of all sixteen keys; never fails (a bad file reads as defaults).
    SettingsMap load_settings();

    // Writes the mapping; failures are silent and leave the mapping as it was.
    void save_settings(const SettingsMap& settings);

    const std::filesystem::path& directory() const { return directory_; }

    // (The settings helper adds what the no-store path needs here.)

private:
    std::filesystem::path directory_;
    std::shared_ptr<CredentialStore> credentials_;
};

}  // namespace quillmere
