#pragma once

#include "settings/settings_map.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmere::testing {

// Settings that differ in content and in length, so that a file torn between two of them, or cut
// short, matches none; the longest holds a username of `longest` letters.
inline std::vector<SettingsMap> settings_versions(std::size_t longest = 4000) {
    std::vector<SettingsMap> versions;
    const std::vector<std::string> names = {"ada", std::string(longest / 6, 'b'), "cyd-tan",
                                            std::string(longest, 'd')};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SettingsMap settings = DEFAULTS();
        settings["username"] = names[i];
        settings["spend_allocation"] = 10.0 * static_cast<double>(i + 1);
        settings["hermes_url"] = "http://127.0.0.1:" + std::to_string(9100 + i) + "/";
        versions.push_back(settings);
    }
    return versions;
}

// Saves rewritten in place are long ones, so that kills fall inside their writes.
inline constexpr std::size_t IN_PLACE_LONGEST = std::size_t{4} * 1024 * 1024;

}  // namespace quillmere::testing
