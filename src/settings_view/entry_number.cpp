/*
 * Turns typed text into a number, or the fallback.
 */
#include "settings_view/entry_number.h"

#include "numbers/decimal_number.h"

#include <algorithm>
#include <string>

namespace quillmere {

double val(std::string_view text, double fallback) {
    std::string digits(text);
    // Positions are not checked: "1,2,3" becomes "123", and a lone "," becomes empty.
    std::erase(digits, ',');
    const std::string_view trimmed = trim_blanks(digits);
    if (trimmed.empty()) {
        return fallback;
    }
    return parse_decimal(trimmed).value_or(fallback);
}

}  // namespace quillmere
