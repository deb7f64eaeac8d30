#include "dashboard/meter_colors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>

namespace quillmere {

namespace {

using Channels = std::array<int, 3>;

std::optional<Channels> parse_hex_color(std::string_view color) {
    if (color.size() != 7 || color.front() != '#') {
        return std::nullopt;
    }
    Channels channels{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const char* first = color.data() + 1 + 2 * i;
        const char* last = first + 2;
        const auto [end, error] = std::from_chars(first, last, channels[i], 16);
        // from_chars would also take a sign, which is no hex digit.
        if (error != std::errc{} || end != last || *first == '-' || *first == '+') {
            return std::nullopt;
        }
    }
    return channels;
}

std::string map_channels(std::string_view color, const std::function<double(int)>& change) {
    const auto channels = parse_hex_color(color);
    if (!channels) {
        return std::string(color);
    }
    Channels changed{};
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // Truncation toward zero, as the int conversion does; a factor out of 0..1 stays a colour.
        changed[i] = std::clamp(static_cast<int>(change((*channels)[i])), 0, 255);
    }
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", changed[0], changed[1], changed[2]);
    return text.data();
}

}  // namespace

std::string mute(std::string_view color, double factor) {
    return map_channels(color, [factor](int c) { return c * factor; });
}

std::string lighten(std::string_view color, double factor) {
    return map_channels(color, [factor](int c) { return c + (255 - c) * factor; });
}

}  // namespace quillmere
