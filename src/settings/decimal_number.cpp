#include "settings/decimal_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace quillmere {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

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
        if (exp_end == pos) {
            return false;
        }
        pos = exp_end;
    }
    return pos == text.size();
}

// For a text that did not fit a double: true when it was too close to zero rather than too large.
// The power of ten of the leading significant digit decides.
bool underflows(std::string_view text) {
    std::size_t pos = (text.front() == '+' || text.front() == '-') ? 1 : 0;
    long magnitude = 0;
    bool seen_significant = false;
    bool after_point = false;
    for (; pos < text.size() && text[pos] != 'e' && text[pos] != 'E'; ++pos) {
        if (text[pos] == '.') {
            after_point = true;
        } else if (text[pos] != '0' || seen_significant) {
            if (!after_point) {
                ++magnitude;
            }
            seen_significant = true;
        } else if (after_point && !seen_significant) {
            --magnitude;
        }
    }
    long exponent = 0;
    if (pos < text.size()) {
        const std::string_view digits = text.substr(pos + 1);
        const bool negative = digits.front() == '-';
        for (const char c : digits) {
            if (is_digit(c) && exponent < 100000) {
                exponent = exponent * 10 + (c - '0');
            }
        }
        exponent = negative ? -exponent : exponent;
    }
    return magnitude + exponent < 0;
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
    if (error == std::errc::result_out_of_range && underflows(text)) {
        // A finite decimal too small for a double reads as zero, as strtod would give it.
        return text.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string_view trim_blanks(std::string_view text) {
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
