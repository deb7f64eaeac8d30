#pragma once

#include "settings/settings_map.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The text of the settings file, as nlohmann's writer gives it: keys in the mapping's order, two
// spaces of indent, printable ASCII with lowercase \uXXXX escapes, and bytes that are not UTF-8
// replaced by U+FFFD; doubles as format_double gives them, a non-finite double as null so that the
// file always reads back.
std::string serialise_settings(const SettingsMap& value);

// The shortest text that reads back as exactly this double. From 1e-4 up to below 1e16 it is
// plain decimal notation with at least one digit after the point ("20.0", "0.375",
// "1000000000000000.0"); beyond that range it is one digit, the other digits after a point, and
// an exponent with its sign and at least two digits ("1e-07", "1.5e+300", "5e-324"). Whole
// doubles thus always read back as doubles, not as integers. Non-finite values give "null".
std::string format_double(double value);

// Containers nested deeper than this are not read (see parse_settings_text).
inline constexpr std::size_t MAX_SETTINGS_DEPTH = 64;

// Parses the file's text; nothing when it is not JSON. What would otherwise cost the whole text
// for one value is read as far as it can be: a number too large for a double reads as infinity
// with its sign, which every number rule treats as not a number; inside a string, bytes that are
// not UTF-8 and escapes that give no character (a lone surrogate) read as U+FFFD, and a control
// character as itself; a text saved as UTF-16 or UTF-32 (with a byte-order mark, or starting with
// its brace) is read as such; what follows the first whole value is left unread. A member of the
// outermost value that holds containers nested beyond MAX_SETTINGS_DEPTH levels (the outermost
// value counting as one) is left out, so one absurd value cannot cost the others.
std::optional<SettingsMap> parse_settings_text(std::string_view text);

}  // namespace quillmere
