/*
 * Presents a StatBox as a single static text, put together from its labels at each query. The four
 * child queries must keep agreeing that there are no children, or a reader could still reach the
 * inner labels by one of those ways.
 */
#include "dashboard/stat_box_accessible.h"

#include "dashboard/fitting_figure.h"
#include "dashboard/stat_box.h"

namespace quillmere {

StatBoxAccessible::StatBoxAccessible(StatBox* box)
    : QAccessibleWidget(box, QAccessible::StaticText) {}

QString StatBoxAccessible::text(QAccessible::Text kind) const {
    const auto* box = static_cast<const StatBox*>(widget());
    // The box's own accessible name holds the title alone, so the base class's answer would leave
    // out the figure.
    if (kind == QAccessible::Name) {
        // The comma is a pause to a reader in any language.
        return box->title() + QStringLiteral(", ") + box->figure()->text();
    }
    if (kind == QAccessible::Value) {
        return box->figure()->text();
    }
    return QAccessibleWidget::text(kind);
}

int StatBoxAccessible::childCount() const {
    return 0;
}

QAccessibleInterface* StatBoxAccessible::child(int /*index*/) const {
    return nullptr;
}

int StatBoxAccessible::indexOfChild(const QAccessibleInterface* /*child*/) const {
    return -1;
}

QAccessibleInterface* StatBoxAccessible::childAt(int /*x*/, int /*y*/) const {
    return nullptr;
}

}  // namespace quillmere
