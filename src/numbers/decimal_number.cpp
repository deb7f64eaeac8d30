#include "numbers/decimal_number.h"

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

// The UTF-8 forms of the white-space characters beyond ASCII: next line, no-break space, ogham
// space mark, the spaces from en quad to hair space, line and paragraph separators, narrow
// no-break space, medium mathematical space and ideographic space. Figures copied from web pages
// often carry a no-break or thin space.
constexpr std::string_view WIDE_BLANKS[] = {
    "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
    "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

bool is_ascii_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// How many bytes of white space the text begins with (or, `at_end`, ends with): one
// character's worth, or 0.
std::size_t blank_length(std::string_view text, bool at_end) {
    if (text.empty()) {
        return 0;
    }
    if (is_ascii_blank(at_end ? text.back() : text.front())) {
        return 1;
    }
    for (const std::string_view blank : WIDE_BLANKS) {
        if (at_end ? text.ends_with(blank) : text.starts_with(blank)) {
            return blank.size();
        }
    }
    return 0;
}

std::size_t leading_blank_length(std::string_view text) {
    return blank_length(text, false);
}

std::size_t trailing_blank_length(std::string_view text) {
    return blank_length(text, true);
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
    while (const std::size_t length = leading_blank_length(text)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = trailing_blank_length(text)) {
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace quillmere
