#include "tray/tray_icon_image.h"

#include "model/usage.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// Below this the number is a blur: the ring says it alone.
constexpr int SMALLEST_WITH_NUMBER = 24;

}  // namespace

QString ring_number(double percent) {
    return QString::number(tray_icon_look(percent).number);
}

TrayIconLook tray_icon_look(double percent, bool verified, bool available) {
    TrayIconLook look;
    if (!verified) {
        look.verified = false;
        return look;
    }
    const double shown = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    if (shown > 0) {
        look.arc = true;
        look.zone = zone_index(shown);
        look.arc_span = static_cast<int>(std::lround(shown * 3.6 * 16));
    }
    // Rounded down: 99.6 % is not yet the whole budget.
    look.number = static_cast<int>(std::floor(shown));
    look.available = available;
    return look;
}

QImage tray_icon_image(double percent, int size, bool verified, bool available) {
    const TrayIconLook look = tray_icon_look(percent, verified, available);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double ring = size / 8.0;
    const QRectF face(0.5, 0.5, size - 1.0, size - 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(qstr(look.available ? ocean::bg : ocean::alert_bg)));
    painter.drawEllipse(face);

    const QRectF track = face.adjusted(ring / 2 + 1, ring / 2 + 1, -ring / 2 - 1, -ring / 2 - 1);
    painter.setBrush(Qt::NoBrush);
    // The part of the ring not yet used turns red while the account cannot make calls: the arc
    // still reads, and no colour of a zone means it.
    QPen track_pen(QColor(qstr(look.available ? ocean::glass_border : ocean::alert_red)), ring);
    if (!look.verified) {
        track_pen.setColor(QColor(qstr(ocean::text_dim)));
        track_pen.setStyle(Qt::DashLine);
        track_pen.setCapStyle(Qt::FlatCap);
    }
    painter.setPen(track_pen);
    painter.drawEllipse(track);
    if (look.arc) {
        QPen arc(QColor(qstr(ZONES[static_cast<std::size_t>(look.zone)].color)), ring);
        arc.setCapStyle(Qt::FlatCap);
        painter.setPen(arc);
        // Qt counts angles counter-clockwise from three o'clock.
        painter.drawArc(track, 90 * 16, -look.arc_span);
    }

    if (size < SMALLEST_WITH_NUMBER || !look.verified) {
        return image;
    }
    const QString number = QString::number(look.number);
    QFont font;
    font.setBold(true);
    font.setPixelSize(static_cast<int>(size * (number.size() > 2 ? 0.30 : 0.38)));
    painter.setFont(font);
    painter.setPen(QColor(qstr(look.available ? ocean::text_main : ocean::alert_red)));
    painter.drawText(face, Qt::AlignCenter, number);
    return image;
}

}  // namespace quillmere
