#pragma once

#include <optional>
#include <string_view>

namespace quillmere {

// The program's one reader of typed and stored decimal numbers: an optional sign, digits with an
// optional decimal point, an optional exponent. The whole text must match (no trimming here;
// callers apply their own rule), and only finite results are accepted, so "inf", "nan" and
// overflowing exponents are refused.
std::optional<double> parse_decimal(std::string_view text);

// Removes white space at both ends of a UTF-8 text: ASCII blanks and line ends, and the
// Unicode white-space characters such as the no-break and the thin space.
std::string_view trim_blanks(std::string_view text);

}  // namespace quillmere
