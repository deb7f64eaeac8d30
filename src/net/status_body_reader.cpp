/*
 * Turns a status body into a HermesStatus by parsing it without exceptions, looking up the count
 * and converting it according to its JSON type. Numbers and strings follow different rules: the
 * number 3.7 counts as 3, while the string "3.7" is refused. A refused count travels back as
 * nullopt and makes the whole status read as down.
 */
#include "net/status_body_reader.h"

#include "net/empty_json_value.h"
#include "numbers/decimal_number.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quillmere {
namespace {

// Decimal digits with an optional sign, blanks around them allowed; no point, no exponent.
std::optional<long long> parse_signed_whole(std::string_view text) {
    text = trim_blanks(text);
    const bool has_sign = !text.empty() && (text.front() == '+' || text.front() == '-');
    const std::string_view digits = has_sign ? text.substr(1) : text;
    // Also refuses blank text, so front() below has a character to read, and a second sign, as in
    // "+-5".
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars takes a leading '-' but not a '+'.
    const std::string_view number = text.front() == '+' ? digits : text;
    long long value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Digits alone do not guarantee a fit: "9223372036854775808" is one past the largest long long
    // and ends here.
    if (error != std::errc{} || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

// A JSON number cut toward zero; nullopt when the whole part does not fit a count.
std::optional<long long> whole_number(const nlohmann::json& value) {
    // is_number_integer() is true for unsigned values too, so these are excluded here and
    // range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<long long>();
    }
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<unsigned long long>();
        if (unsigned_value >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            return std::nullopt;
        }
        return static_cast<long long>(unsigned_value);
    }
    const double cut = std::trunc(value.get<double>());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Written as a negated range test so that NaN would fail it too; casting an out-of-range
    // double is undefined.
    if (!(cut >= -limit && cut < limit)) {
        return std::nullopt;
    }
    return static_cast<long long>(cut);
}

std::optional<long long> session_count(const nlohmann::json& value) {
    // Tested before the types, so a value that counts as empty gives 0 whatever its type.
    if (is_empty_json_value(value)) {
        return 0;
    }
    if (value.is_number()) {
        return whole_number(value);
    }
    if (value.is_boolean()) {
        return 1;
    }
    if (value.is_string()) {
        return parse_signed_whole(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

}  // namespace

HermesStatus read_status_body(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return {};
    }
    const auto sessions = document.find("active_sessions");
    // A missing count still means up; only an unreadable one means down.
    if (sessions == document.end()) {
        return HermesStatus{true, 0};
    }
    const auto count = session_count(*sessions);
    if (!count) {
        return {};
    }
    return HermesStatus{true, *count};
}

}  // namespace quillmere
