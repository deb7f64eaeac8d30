#pragma once

#include <string>

namespace quillmere {

// The readable C++ name behind a mangled symbol or type name; the text itself where it cannot be
// demangled (or where the compiler's names are readable already).
std::string demangled_name(const char* mangled);

}  // namespace quillmere
