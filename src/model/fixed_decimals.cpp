#include "model/fixed_decimals.h"

#include <array>
#include <charconv>

namespace quillmere {

std::string fixed_decimals(double value, int decimals) {
    // Room for the 309 digits of the largest double and the decimals asked for.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace quillmere
