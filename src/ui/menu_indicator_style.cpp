#include "ui/menu_indicator_style.h"

#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace quillmere {
namespace {

constexpr qreal CORNER = 2.0;
constexpr qreal MARK_WIDTH = 2.0;

QColor color(std::string_view name) {
    return QColor(qstr(name));
}

// An outlined box when unchecked; a filled one with a dark tick when checked, as the primary
// buttons are filled. Under the pointer the outline turns to the highlighted item's text colour.
void draw_menu_check_box(const QStyleOption& option, QPainter& painter) {
    const bool on = (option.state & QStyle::State_On) != 0;
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QColor edge = !enabled   ? color(ocean::theme_disabled)
                        : selected ? option.palette.color(QPalette::HighlightedText)
                                   : color(ocean::text_dim);
    // Half a pixel in, so that the 1-pixel outline falls on whole pixels.
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(edge, 1.0));
    if (!on) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, CORNER, CORNER);
        painter.restore();
        return;
    }
    painter.setBrush(enabled ? color(ocean::accent) : color(ocean::theme_disabled));
    painter.drawRoundedRect(box, CORNER, CORNER);
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter.setPen(
        QPen(color(ocean::on_accent), MARK_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

}  // namespace

MenuIndicatorStyle::MenuIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

void MenuIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox && option != nullptr && painter != nullptr &&
        qobject_cast<const QMenu*>(widget) != nullptr) {
        draw_menu_check_box(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace quillmere
