#pragma once

#include "settings/settings_map.h"

#include <string>
#include <vector>

namespace quillmere::testing {

// Settings that differ in content and in length, so that a file torn between two of them, or cut
// short, matches none.
inline std::vector<SettingsMap> settings_versions() {
    std::vector<SettingsMap> versions;
    const std::vector<std::string> names = {"ada", std::string(700, 'b'), "cyd-tan",
                                            std::string(4000, 'd')};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SettingsMap settings = DEFAULTS();
        settings["username"] = names[i];
        settings["spend_allocation"] = 10.0 * static_cast<double>(i + 1);
        settings["hermes_url"] = "http://127.0.0.1:" + std::to_string(9100 + i) + "/";
        versions.push_back(settings);
    }
    return versions;
}

}  // namespace quillmere::testing
