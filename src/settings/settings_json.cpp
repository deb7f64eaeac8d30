#include "settings/settings_json.h"

#include "numbers/decimal_number.h"
#include "settings/settings_tree_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

namespace quillmere {
namespace {

constexpr std::string_view INDENT = "  ";
constexpr char32_t REPLACEMENT = 0xFFFD;

void append_escape(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// Decodes one UTF-8 sequence at `pos`; malformed bytes decode as U+FFFD one byte at a time.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        ++pos;
        return REPLACEMENT;
    }
    if (pos + length > text.size()) {
        ++pos;
        return REPLACEMENT;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return REPLACEMENT;
        }
        point = (point << 6) | (byte(pos + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
        ++pos;
        return REPLACEMENT;
    }
    pos += length;
    return point;
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t point = next_code_point(text, pos);
        switch (point) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\b':
                out += "\\b";
                break;
            case U'\f':
                out += "\\f";
                break;
            default:
                if (point >= 0x20 && point < 0x7F) {
                    out += static_cast<char>(point);
                } else if (point < 0x10000) {
                    append_escape(out, static_cast<unsigned>(point));
                } else {
                    const char32_t offset = point - 0x10000;
                    append_escape(out, 0xD800 + static_cast<unsigned>(offset >> 10));
                    append_escape(out, 0xDC00 + static_cast<unsigned>(offset & 0x3FF));
                }
        }
    }
    out += '"';
}

void append_indent(std::string& out, int level) {
    for (int i = 0; i < level; ++i) {
        out += INDENT;
    }
}

void append_value(std::string& out, const SettingsMap& value, int level) {
    switch (value.type()) {
        case SettingsMap::value_t::object: {
            if (value.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) {
                    out += ",\n";
                }
                first = false;
                append_indent(out, level + 1);
                append_string(out, key);
                out += ": ";
                append_value(out, member, level + 1);
            }
            out += '\n';
            append_indent(out, level);
            out += '}';
            return;
        }
        case SettingsMap::value_t::array: {
            if (value.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            bool first = true;
            for (const auto& element : value) {
                if (!first) {
                    out += ",\n";
                }
                first = false;
                append_indent(out, level + 1);
                append_value(out, element, level + 1);
            }
            out += '\n';
            append_indent(out, level);
            out += ']';
            return;
        }
        case SettingsMap::value_t::string:
            append_string(out, value.get_ref<const std::string&>());
            return;
        case SettingsMap::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case SettingsMap::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            return;
        case SettingsMap::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            return;
        case SettingsMap::value_t::number_float:
            out += format_double(value.get<double>());
            return;
        default:  // null, and the kinds a parsed file never holds
            out += "null";
            return;
    }
}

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

// nlohmann's parser refuses a number beyond a double's range, and with it the whole text. This
// gives the text with each such number replaced by 0 and notes where they were, so that the
// builder can put infinity in their place. Numbers are found outside strings as runs of number
// characters; a run that is not one JSON number fails the parse anyway, so the count of runs
// matches the parser's count of numbers whenever the parse succeeds.
std::string replace_overflowing_numbers(std::string_view text,
                                        std::vector<OverflowingNumber>& overflowing) {
    std::string out;
    out.reserve(text.size());
    std::size_t ordinal = 0;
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
            const std::string_view run = text.substr(pos, end - pos);
            // Every JSON number has the decimal shape, so only overflow makes this fail.
            if (is_json_number(run) && !parse_decimal(run)) {
                overflowing.push_back(OverflowingNumber{ordinal, run.front() == '-'});
                out += '0';
                pos = end;
                ++ordinal;
                continue;
            }
            ++ordinal;
        }
        out.append(text.substr(pos, end - pos));
        pos = end;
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
    std::string out;
    append_value(out, value, 0);
    return out;
}

std::optional<SettingsMap> parse_settings_text(std::string_view text) {
    std::vector<OverflowingNumber> overflowing;
    const std::string parsable = replace_overflowing_numbers(text, overflowing);
    SettingsTreeBuilder builder(MAX_SETTINGS_DEPTH, std::move(overflowing));
    if (!SettingsMap::sax_parse(parsable, &builder)) {
        return std::nullopt;
    }
    return builder.take_result();
}

}  // namespace quillmere
