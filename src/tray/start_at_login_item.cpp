#include "tray/start_at_login_item.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace quillmere {

QAction* add_start_at_login_item(QMenu* menu, const AutostartEntry& entry) {
    auto* item = new QAction(QCoreApplication::translate("Tray", "Start at login"), menu);
    item->setObjectName(QStringLiteral("start_at_login"));
    item->setCheckable(true);
    item->setChecked(entry.exists());
    QAction* before = nullptr;
    const QList<QAction*> actions = menu->actions();
    for (auto at = actions.rbegin(); at != actions.rend(); ++at) {
        if ((*at)->isSeparator()) {
            before = *at;
            break;
        }
    }
    menu->insertAction(before, item);
    QObject::connect(menu, &QMenu::aboutToShow, item,
                     [item, entry] { item->setChecked(entry.exists()); });
    // A write that fails leaves the mark as the file is, not as it was asked.
    QObject::connect(item, &QAction::triggered, item, [item, entry](bool on) {
        if (on) {
            entry.write();
        } else {
            entry.remove();
        }
        item->setChecked(entry.exists());
    });
    return item;
}

}  // namespace quillmere
