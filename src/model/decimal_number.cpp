/*
 * Turns decimal text into a finite double whatever the locale, and strips blanks from the ends of
 * text. parse_decimal first holds the whole text against a strict grammar, then converts it with
 * from_chars and insists that every character was consumed. Blanks are not part of that grammar,
 * so padded text must go through trim_blanks before it is parsed.
 */
#include "model/decimal_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace quillmere {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_digit(text[pos])) {
        ++pos;
    }
    return pos;
}

// True when the text is exactly: [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
bool has_decimal_shape(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const std::size_t int_end = skip_digits(text, pos);
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "+" end with none and are refused.
    std::size_t digits = int_end - pos;
    pos = int_end;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t frac_end = skip_digits(text, pos + 1);
        digits += frac_end - (pos + 1);
        pos = frac_end;
    }
    if (digits == 0) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        const std::size_t exp_end = skip_digits(text, pos);
        // An exponent mark needs at least one digit after it: "1e" and "1e+" stop here.
        if (exp_end == pos) {
            return false;
        }
        pos = exp_end;
    }
    return pos == text.size();
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
    if (!has_decimal_shape(text)) {
        return std::nullopt;
    }
    // from_chars takes no leading '+'; the shape check has already vouched for the rest.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The right shape is not enough: "1e999" passes the grammar but is out of range for a double,
    // and gives nullopt instead of infinity.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string_view trim_blanks(std::string_view text) {
    // isspace is undefined for negative values, which a plain char can hold for bytes above 0x7F.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace quillmere
