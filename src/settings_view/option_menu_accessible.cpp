/*
 * Presents a drop-down menu to assistive technology as a combo box holding one stretch of text,
 * the value shown, which need not be one of the choices. The value is asked of the menu at each
 * read, so there is no copy to keep in step. The text has no caret or selection: those members
 * give fixed answers or do nothing, and the list is opened through actions.
 */
#include "settings_view/option_menu_accessible.h"

#include "settings_view/accessible_text_range.h"
#include "settings_view/option_menu.h"

#include <QAbstractItemView>

namespace quillmere {

OptionMenuAccessible::OptionMenuAccessible(OptionMenu* menu)
    : QAccessibleWidget(menu, QAccessible::ComboBox) {}

OptionMenu* OptionMenuAccessible::menu() const {
    return static_cast<OptionMenu*>(widget());
}

void* OptionMenuAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString OptionMenuAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
        case QAccessible::Value:
            return menu()->value();
        // An empty value falls back to the widget's ordinary name, so the menu is not left
        // nameless while it shows nothing.
        case QAccessible::Name:
            // As Qt reads a combo box on Linux: by its value; the caption labels it.
            return menu()->value().isEmpty() ? QAccessibleWidget::text(kind) : menu()->value();
        default:
            return QAccessibleWidget::text(kind);
    }
}

QAccessible::State OptionMenuAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = menu()->view()->isVisible();
    // Derived from expanded, so that the two flags cannot both be set or both be clear.
    state.collapsed = !state.expanded;
    return state;
}

QStringList OptionMenuAccessible::actionNames() const {
    // The names added here must match those doAction() handles; the rest are passed to the base
    // class there.
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void OptionMenuAccessible::doAction(const QString& action_name) {
    // Both actions open the list, and neither closes it again.
    if (action_name == showMenuAction() || action_name == pressAction()) {
        menu()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(action_name);
}

// The outputs are written even with nothing selected, so that the caller does not read unset
// integers.
void OptionMenuAccessible::selection(int /*selection_index*/, int* start_offset,
                                     int* end_offset) const {
    *start_offset = 0;
    *end_offset = 0;
}

int OptionMenuAccessible::selectionCount() const {
    return 0;
}

void OptionMenuAccessible::addSelection(int /*start_offset*/, int /*end_offset*/) {}

void OptionMenuAccessible::removeSelection(int /*selection_index*/) {}

void OptionMenuAccessible::setSelection(int /*selection_index*/, int /*start_offset*/,
                                        int /*end_offset*/) {}

int OptionMenuAccessible::cursorPosition() const {
    return 0;
}

void OptionMenuAccessible::setCursorPosition(int /*position*/) {}

QString OptionMenuAccessible::text(int start_offset, int end_offset) const {
    return accessible_text_range(menu()->value(), start_offset, end_offset);
}

int OptionMenuAccessible::characterCount() const {
    return static_cast<int>(menu()->value().size());
}

QRect OptionMenuAccessible::characterRect(int offset) const {
    const QString value = menu()->value();
    // An offset equal to the length is refused too: it lies after the last character and has no
    // rectangle.
    if (offset < 0 || offset >= value.size()) {
        return {};
    }
    // Where the menu draws its value; a cut-short value keeps its first characters in place.
    const QRect field = menu()->text_field();
    const QFontMetrics metrics = menu()->fontMetrics();
    // With the field starting at x 10 and characters 8 px wide, offset 2 gives left 26 and width
    // 8, still in the menu's coordinates; the next step moves it to the screen.
    const QRect character(field.left() + metrics.horizontalAdvance(value.left(offset)), field.top(),
                          metrics.horizontalAdvance(value.mid(offset, 1)), field.height());
    return {menu()->mapToGlobal(character.topLeft()), character.size()};
}

int OptionMenuAccessible::offsetAtPoint(const QPoint& /*point*/) const {
    // Tells the caller that no character was found, whatever the point.
    return -1;
}

void OptionMenuAccessible::scrollToSubstring(int /*start_index*/, int /*end_index*/) {}

// The offset asked about makes no difference, as the run returned covers them all.
QString OptionMenuAccessible::attributes(int /*offset*/, int* start_offset, int* end_offset) const {
    // One run over the whole value: a reader that splits the text by runs reads it whole.
    *start_offset = 0;
    *end_offset = characterCount();
    return {};
}

}  // namespace quillmere
