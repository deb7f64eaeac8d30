#include "dashboard/meter_colors.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <functional>

namespace quillmere {

namespace {

std::string map_channels(std::string_view color, const std::function<double(int)>& change) {
    // Only "#rrggbb": QColor would also take names and other forms, which stay as they are.
    const QColor parsed(QString::fromUtf8(color.data(), static_cast<qsizetype>(color.size())));
    if (color.size() != 7 || color.front() != '#' || !parsed.isValid()) {
        return std::string(color);
    }
    // Truncation toward zero, as the int conversion does; a factor out of 0..1 stays a colour.
    const auto channel = [&change](int value) {
        return std::clamp(static_cast<int>(change(value)), 0, 255);
    };
    const QColor changed(channel(parsed.red()), channel(parsed.green()), channel(parsed.blue()));
    return changed.name(QColor::HexRgb).toStdString();
}

}  // namespace

std::string mute(std::string_view color, double factor) {
    return map_channels(color, [factor](int c) { return c * factor; });
}

std::string lighten(std::string_view color, double factor) {
    return map_channels(color, [factor](int c) { return c + (255 - c) * factor; });
}

}  // namespace quillmere
