#include "settings/settings_json.h"

#include "numbers/decimal_number.h"
#include "settings/settings_tree_builder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

namespace quillmere {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_number_char(char c) {
    return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text) {
    std::size_t pos = 0;
    const auto digits = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && is_digit(text[pos])) {
            ++pos;
        }
        return pos - start;
    };
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '0') {
        ++pos;
    } else if (digits() == 0) {
        return false;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (digits() == 0) {
            return false;
        }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return pos == text.size();
}

// Gives `text` with each number outside strings replaced by what `rewrite` makes of it (nothing
// keeps it). Numbers are found as runs of number characters; a run that is not one JSON number
// fails a parse anyway, so the runs match the parser's numbers whenever a parse succeeds.
std::string rewrite_numbers(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view run)>& rewrite) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos + 1;
        if (text[pos] == '"') {
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
        } else if (text[pos] == '-' || is_digit(text[pos])) {
            while (end < text.size() && is_number_char(text[end])) {
                ++end;
            }
            if (auto replaced = rewrite(text.substr(pos, end - pos))) {
                out += *replaced;
                pos = end;
                continue;
            }
        }
        out.append(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// nlohmann's parser refuses a number beyond a double's range, and with it the whole text. This
// gives the text with each such number replaced by 0 and notes where they were, so that the
// builder can put infinity in their place.
std::string replace_overflowing_numbers(std::string_view text,
                                        std::vector<OverflowingNumber>& overflowing) {
    std::size_t ordinal = 0;
    return rewrite_numbers(text, [&](std::string_view run) -> std::optional<std::string> {
        const std::size_t at = ordinal++;
        // Every JSON number has the decimal shape, so only overflow makes this fail.
        if (is_json_number(run) && !parse_decimal(run)) {
            overflowing.push_back(OverflowingNumber{at, run.front() == '-'});
            return "0";
        }
        return std::nullopt;
    });
}

// The library writes doubles from 1e15 on with an exponent; the file has always written them in
// plain notation up to 1e16, and keeps doing so.
std::string widen_plain_doubles(std::string_view text) {
    return rewrite_numbers(text, [](std::string_view run) -> std::optional<std::string> {
        if (run.find("e+15") == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value = parse_decimal(run);
        return value ? std::optional(format_double(*value)) : std::nullopt;
    });
}

// A file saved as UTF-16 or UTF-32 (an editor's "Unicode"), told by its byte-order mark or by its
// opening brace, as UTF-8; anything else as it is.
std::string as_utf8(std::string_view text) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    const auto encoding = QStringConverter::encodingForData(bytes, u'{');
    if (!encoding || *encoding == QStringConverter::Utf8) {
        return std::string(text);
    }
    QStringDecoder decode(*encoding);
    // The encoder, unlike toUtf8(), writes a lone surrogate as U+FFFD rather than "?".
    QStringEncoder encode(QStringConverter::Utf8);
    const QByteArray utf8 = encode(QString(decode(bytes)));
    return utf8.toStdString();
}

// Bytes that are not UTF-8 become U+FFFD, as the writer makes them: nlohmann's reader refuses
// them, and with them the whole text.
std::string as_valid_utf8(std::string text) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    if (bytes.isValidUtf8()) {
        return text;
    }
    return QString::fromUtf8(bytes).toUtf8().toStdString();
}

std::optional<unsigned> four_hex_digits(std::string_view text, std::size_t at) {
    unsigned value = 0;
    if (at + 4 > text.size() ||
        std::from_chars(text.data() + at, text.data() + at + 4, value, 16).ptr !=
            text.data() + at + 4) {
        return std::nullopt;
    }
    return value;
}

bool is_high_surrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr std::string_view REPLACEMENT_ESCAPE = "\\ufffd";

// Inside strings, what nlohmann's reader refuses, and would cost the whole text for, made
// readable: a control character is escaped as it stands, and an escape that gives no character
// (a lone surrogate such as \ud800, an unknown letter, too few digits) becomes U+FFFD. Everything
// outside strings, and every string that reads as it is, stays byte for byte.
std::string mend_strings(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (!in_string || c == '"') {
            in_string = !in_string && c == '"';
            out += c;
            ++pos;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            ++pos;
            continue;
        }
        if (c != '\\' || pos + 1 == text.size()) {
            out += c;
            ++pos;
            continue;
        }
        const char kind = text[pos + 1];
        if (kind != 'u') {
            if (std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos) {
                out.append(text.substr(pos, 2));
                pos += 2;
            } else {
                out += REPLACEMENT_ESCAPE;  // the backslash; what follows it stays as text
                ++pos;
            }
            continue;
        }
        const auto unit = four_hex_digits(text, pos + 2);
        if (!unit) {
            out += REPLACEMENT_ESCAPE;
            pos += 2;
            continue;
        }
        if (is_high_surrogate(*unit) && text.substr(pos + 6, 2) == "\\u") {
            if (const auto low = four_hex_digits(text, pos + 8); low && is_low_surrogate(*low)) {
                out.append(text.substr(pos, 12));
                pos += 12;
                continue;
            }
        }
        if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) {
            out += REPLACEMENT_ESCAPE;
        } else {
            out.append(text.substr(pos, 6));
        }
        pos += 6;
    }
    return out;
}

}  // namespace

std::string format_double(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.25e+01", then laid out as above.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);

    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    const int point = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());

    if (point > -4 && point <= 16) {
        if (point <= 0) {
            return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        }
        if (point >= count) {
            return sign + digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
        }
        return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    std::string text = sign + digits.substr(0, 1);
    if (count > 1) {
        text += "." + digits.substr(1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

std::string serialise_settings(const SettingsMap& value) {
    return widen_plain_doubles(value.dump(2, ' ', true, SettingsMap::error_handler_t::replace));
}

std::optional<SettingsMap> parse_settings_text(std::string_view text) {
    std::vector<OverflowingNumber> overflowing;
    const std::string parsable =
        replace_overflowing_numbers(as_valid_utf8(mend_strings(as_utf8(text))), overflowing);
    SettingsTreeBuilder builder(MAX_SETTINGS_DEPTH, std::move(overflowing));
    // Not strict: what follows the first whole value (a second copy pasted after it, say) is
    // left unread rather than costing the value.
    if (!SettingsMap::sax_parse(parsable, &builder, nlohmann::json::input_format_t::json, false)) {
        return std::nullopt;
    }
    return builder.take_result();
}

}  // namespace quillmere
