#include "app/logo_badge.h"

#include "ui/fonts.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QPainter>

namespace quillmere {

LogoBadge::LogoBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 36);
    setObjectName(QStringLiteral("logo_badge"));
    setAccessibleName(QCoreApplication::translate("Header", "Quillmere logo"));
}

void LogoBadge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(qstr(ocean::bg)));

    // Outer ring: box (2,2)-(34,34) with a 2 px outline centred on its edge.
    painter.setPen(QPen(QColor(qstr(ocean::accent)), 2));
    painter.setBrush(QColor(qstr(ocean::glass)));
    painter.drawEllipse(QRectF(3, 3, 30, 30));

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(qstr(ocean::accent)));
    painter.drawEllipse(QRectF(6.5, 6.5, 23, 23));

    // The glyph is drawn in one dark colour, so take a font that has it as an outline glyph.
    QFont glyph_font = ui_font(13, true);
    glyph_font.setFamilies({QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans")});
    painter.setFont(glyph_font);
    painter.setPen(QColor(qstr(ocean::on_accent)));
    painter.drawText(QRectF(0, 0, 36, 36), Qt::AlignCenter, QStringLiteral("\u26A1"));
}

}  // namespace quillmere
