#pragma once

#include <string_view>

namespace quillmere {

// The rate preview's reading of an entry: every "," is dropped (thousands separators), blanks
// at both ends are trimmed, and the rest must be one decimal number; empty or unreadable text
// gives the fallback. No range is tested.
double val(std::string_view text, double fallback);

}  // namespace quillmere
