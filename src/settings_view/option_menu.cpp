/*
 * Shows either a listed choice or a foreign value, which is held as the placeholder text while the
 * index is -1. value() hides that difference, and the drawing, the tooltip and the accessible
 * reading all take their text from it. Changes of value, size, font or style lead to follow_value,
 * which brings the tooltip, assistive technology and the painting up to date.
 */
#include "settings_view/option_menu.h"

#include "settings_view/option_menu_accessible.h"

#include <QAccessible>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

namespace quillmere {
namespace {

// Between the drawn value and the edges of its field.
constexpr int TEXT_INSET = 1;

QAccessibleInterface* option_menu_accessible(const QString& class_name, QObject* object) {
    auto* menu = qobject_cast<OptionMenu*>(object);
    // Qt asks with the name of each class from the object's own up to its bases, so only
    // OptionMenu's own name is answered. A null result lets Qt go on to other factories.
    if (menu == nullptr || class_name != QLatin1String(OptionMenu::staticMetaObject.className())) {
        return nullptr;
    }
    return new OptionMenuAccessible(menu);
}

}  // namespace

OptionMenu::OptionMenu(const QStringList& choices, QWidget* parent) : QComboBox(parent) {
    // A function's static is initialised once, so the first menu made installs the factory for all
    // later ones.
    static const bool installed = [] {
        QAccessible::installFactory(option_menu_accessible);
        return true;
    }();
    (void)installed;
    addItems(choices);
    // Connected after addItems, so that the index moving to the first item while the list fills
    // does not call follow_value.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { follow_value(); });
}

void OptionMenu::set_value(const QString& value) {
    const int index = findText(value, Qt::MatchExactly);
    // A value outside the list is kept as the empty choice's text; the list keeps its items.
    setPlaceholderText(index >= 0 ? QString() : value);
    // The placeholder is set before this, because a changed index runs follow_value at once and
    // value() must already give the new text.
    setCurrentIndex(index);
    // Going from one unlisted value to another leaves the index at -1 and sends no signal, so the
    // update is also called directly.
    follow_value();
}

QString OptionMenu::value() const {
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

QRect OptionMenu::text_field() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                   this);
}

QString OptionMenu::drawn_text() const {
    // A field 100 pixels wide leaves 98 for the text. The lower bound of 0 covers a field narrower
    // than both insets.
    return fontMetrics().elidedText(value(), Qt::ElideRight,
                                    std::max(0, text_field().width() - 2 * TEXT_INSET));
}

void OptionMenu::follow_value() {
    const QString shown = value();
    setToolTip(drawn_text() == shown ? QString() : shown);
    QAccessibleValueChangeEvent changed(this, shown);
    QAccessible::updateAccessibility(&changed);
    update();
}

void OptionMenu::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void OptionMenu::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    follow_value();
}

void OptionMenu::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // Both change the width of the text or of its field, so where it is cut must be worked out
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        follow_value();
    }
}

void OptionMenu::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // In the colour of a chosen item, also for a value that is no choice.
    option.currentText = drawn_text();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);

    const QRectF button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF centre = button.center();
    constexpr double half_width = 4.5;
    constexpr double half_height = 2.5;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    // The triangle points down, 9 wide and 5.5 high: around a centre of (100, 10) its corners are
    // (95.5, 7.5), (104.5, 7.5) and (100, 13).
    painter.drawPolygon(QPolygonF({centre + QPointF(-half_width, -half_height),
                                   centre + QPointF(half_width, -half_height),
                                   centre + QPointF(0, half_height + 0.5)}));
}

}  // namespace quillmere
