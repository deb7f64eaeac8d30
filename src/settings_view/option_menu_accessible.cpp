/*
 * Answers assistive technology from the live menu at each call and keeps no copy of its value or
 * state. Whatever it does not treat itself goes to QAccessibleWidget.
 */
#include "settings_view/option_menu_accessible.h"

#include "settings_view/option_menu.h"

#include <QAbstractItemView>

namespace quillmere {

OptionMenuAccessible::OptionMenuAccessible(OptionMenu* menu)
    : QAccessibleWidget(menu, QAccessible::ComboBox) {}

OptionMenu* OptionMenuAccessible::menu() const {
    // The cast holds because the constructor accepts nothing but an OptionMenu.
    return static_cast<OptionMenu*>(widget());
}

QString OptionMenuAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
        case QAccessible::Value:
            return menu()->value();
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
    // The drop-down list's view is visible just while the list is open, so expanded and collapsed
    // are always opposites.
    state.expanded = menu()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

QStringList OptionMenuAccessible::actionNames() const {
    // Both names added here must also be handled in doAction, where either one opens the list.
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void OptionMenuAccessible::doAction(const QString& action_name) {
    if (action_name == showMenuAction() || action_name == pressAction()) {
        menu()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(action_name);
}

}  // namespace quillmere
