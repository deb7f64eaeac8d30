#pragma once

#include "settings/settings_map.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The text of the settings file: keys in the mapping's order, two spaces of indent per level,
// one member per line, only ASCII (other characters as lowercase \uXXXX escapes, surrogate pairs
// beyond U+FFFF), doubles in their shortest exact form with ".0" on whole values, no final line
// break. Byte for byte what Python's json.dumps(value, indent=2) writes, except that a
// non-finite double becomes null so that the file always reads back.
std::string serialise_settings(const SettingsMap& value);

// Shortest text that reads back as exactly this double, in Python's repr style: "20.0", "0.375",
// "1e-07", "1e+16". Non-finite values give "null".
std::string format_double(double value);

// Parses the file's text; nothing when it is not JSON.
std::optional<SettingsMap> parse_settings_text(std::string_view text);

}  // namespace quillmere
