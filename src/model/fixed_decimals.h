#pragma once

#include <string>

namespace quillmere {

// The value with this many decimals, as printf's "%.Nf" writes it in the C locale, whatever
// locale the toolkit has installed.
std::string fixed_decimals(double value, int decimals);

}  // namespace quillmere
