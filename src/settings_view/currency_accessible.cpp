/*
 * Answers value and description queries with the label's current text, and leaves the other kinds
 * of text to the base class.
 */
#include "settings_view/currency_accessible.h"

#include <QLabel>

namespace quillmere {

CurrencyAccessible::CurrencyAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString CurrencyAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value || kind == QAccessible::Description) {
        return static_cast<const QLabel*>(widget())->text();
    }
    return QAccessibleWidget::text(kind);
}

}  // namespace quillmere
