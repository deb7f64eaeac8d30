/*
 * Replaces an entry's mouse and keyboard context menu with one of three actions. The constructor
 * installs the menu as an event filter on the entry, so eventFilter() sees the entry's events
 * first and consumes those that open the menu. The actions then call back into the entry.
 */
#include "settings_view/entry_menu.h"

#include "settings_view/form_entry.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace quillmere {
namespace {

bool opens_menu(Qt::MouseButton button) {
    return button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

EntryMenu::EntryMenu(FormEntry* entry, QWidget* owner)
    : QMenu(owner), target_(entry), entry_(entry) {
    setObjectName(entry->objectName() + QStringLiteral("_menu"));
    addAction(QCoreApplication::translate("Settings", "Cut"), this, [this] {
        // The menu belongs to its owner, not to the entry, and can outlive it; the QPointer is
        // null by then.
        if (entry_) {
            // Cut and copy go through the entry's virtual methods, so a subclass can change what
            // they do.
            entry_->cut_selection();
        }
    });
    addAction(QCoreApplication::translate("Settings", "Copy"), this, [this] {
        if (entry_) {
            entry_->copy_selection();
        }
    });
    addAction(QCoreApplication::translate("Settings", "Paste"), this, [this] {
        if (entry_) {
            entry_->paste();
        }
    });
    entry->installEventFilter(this);
}

void EntryMenu::popup_at(const QPoint& global_position) {
    popup(global_position);
}

bool EntryMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) {
        return QMenu::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (opens_menu(mouse->button())) {
                popup_at(mouse->globalPosition().toPoint());
                // Consuming the press keeps it from the line edit, which would otherwise act on it
                // as well.
                return true;
            }
            break;
        }
        // The buttons' other events would paste the selection (middle) or do nothing useful.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (opens_menu(static_cast<QMouseEvent*>(event)->button())) {
                return true;
            }
            break;
        case QEvent::ContextMenu: {
            // The right button has opened this menu already; the menu key opens it at the
            // insertion cursor.
            auto* request = static_cast<QContextMenuEvent*>(event);
            if (request->reason() != QContextMenuEvent::Mouse) {
                auto* entry = static_cast<QWidget*>(watched);
                // The cursor rectangle is in the entry's own coordinates, hence the mapping to the
                // screen. Its bottom left corner puts the menu just under the cursor.
                const QRect cursor = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                popup_at(entry->mapToGlobal(cursor.bottomLeft()));
            }
            // Consumed for either reason, or the line edit would show its own menu too.
            return true;
        }
        default:
            break;
    }
    return QMenu::eventFilter(watched, event);
}

}  // namespace quillmere
