#pragma once

#include "settings/settings_json.h"
#include "settings/settings_map.h"
#include "settings/settings_store.h"
#include "support/file_text.h"
#include "support/memory_credential_store.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace quillmere::testing {

// The settings a file holds; empty when it is missing or cannot be read.
inline SettingsMap settings_in(const std::filesystem::path& file) {
    auto parsed = parse_settings_text(read_file(file));
    return parsed ? *parsed : SettingsMap();
}

// A settings folder of its own in a temporary directory, and stores over it that keep the token
// in memory.
class SettingsFolder {
  public:
    bool is_valid() const { return dir_.isValid() && copies_.isValid(); }
    std::filesystem::path path() const { return dir_.path().toStdString(); }
    std::filesystem::path file() const { return path() / SETTINGS_FILE; }
    // Where the stores' saves that rewrite the file in place keep their copy.
    std::filesystem::path copies() const { return copies_.path().toStdString(); }
    SettingsStore make_store() const {
        SettingsStore store(path(), credentials);
        store.keep_in_place_copies_in(copies());
        return store;
    }

    SettingsMap settings_on_disk() const { return settings_in(file()); }

    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();

  private:
    QTemporaryDir dir_;
    QTemporaryDir copies_;
};

}  // namespace quillmere::testing
