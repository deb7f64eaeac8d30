#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace quillmere::testing {

// Where a widget sits, in the coordinates of root.
inline QRect rect_in(const QWidget& root, const QWidget& widget) {
    return {widget.mapTo(&root, QPoint()), widget.size()};
}

// The height a label needs at the width it was given: wrapped text asks for the height of its
// lines at that width, a single line for its size hint.
inline int needed_height(const QLabel& label) {
    return label.hasHeightForWidth() ? label.heightForWidth(label.width())
                                     : label.sizeHint().height();
}

// What is wrong with how these widgets are laid out inside root: a widget that reaches out of
// root, two that overlap, a label that gets less room than its text needs. Hidden widgets and
// empty labels take no room and are passed over. Empty when all is well.
inline QStringList layout_faults(const QWidget& root, const QList<QWidget*>& widgets) {
    const auto takes_room = [&root](const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        return widget->isVisibleTo(&root) && !(label != nullptr && label->text().isEmpty());
    };
    const auto name = [](const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        return widget->objectName() +
               (label != nullptr ? QStringLiteral(" \"%1\"").arg(label->text().left(30)) : "");
    };
    QStringList faults;
    for (int i = 0; i < widgets.size(); ++i) {
        const QWidget* widget = widgets[i];
        if (!takes_room(widget)) {
            continue;
        }
        const QRect rect = rect_in(root, *widget);
        if (!root.rect().contains(rect)) {
            faults << QStringLiteral("%1 leaves the window").arg(name(widget));
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->hasHeightForWidth() && label->width() < label->sizeHint().width()) {
                faults << QStringLiteral("%1 is %2 px wide of %3")
                              .arg(name(label))
                              .arg(label->width())
                              .arg(label->sizeHint().width());
            }
            if (label->height() < needed_height(*label)) {
                faults << QStringLiteral("%1 is %2 px high of %3")
                              .arg(name(label))
                              .arg(label->height())
                              .arg(needed_height(*label));
            }
        }
        for (int j = i + 1; j < widgets.size(); ++j) {
            if (takes_room(widgets[j]) && rect.intersects(rect_in(root, *widgets[j]))) {
                faults << QStringLiteral("%1 overlaps %2").arg(name(widget), name(widgets[j]));
            }
        }
    }
    return faults;
}

}  // namespace quillmere::testing
