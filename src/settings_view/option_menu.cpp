#include "settings_view/option_menu.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace quillmere {

OptionMenu::OptionMenu(const QStringList& choices, QWidget* parent) : QComboBox(parent) {
    addItems(choices);
}

void OptionMenu::set_value(const QString& value) {
    const int index = findText(value, Qt::MatchExactly);
    // A value outside the list is shown as the empty choice's text; the list keeps its items.
    setPlaceholderText(index >= 0 ? QString() : value);
    setCurrentIndex(index);
}

QString OptionMenu::value() const {
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void OptionMenu::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void OptionMenu::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRectF button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF centre = button.center();
    constexpr double half_width = 4.5;
    constexpr double half_height = 2.5;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    painter.drawPolygon(QPolygonF({centre + QPointF(-half_width, -half_height),
                                   centre + QPointF(half_width, -half_height),
                                   centre + QPointF(0, half_height + 0.5)}));
}

}  // namespace quillmere
