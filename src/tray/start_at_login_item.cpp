/*
 * Builds a menu item whose check mark is derived from the login entry itself, not from what the
 * user last clicked. A click goes through `change_entry`, which returns an empty string on success
 * or the text for the warning box, and the mark is then read from the entry again. The same path
 * check serves the tooltip when the item is built and the refusal when it is clicked.
 */
#include "tray/start_at_login_item.h"

#include "ui/qt_message_boxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace quillmere {
namespace {

QString shown_path(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why no entry can start the program; empty when one can.
QString path_problem_text(AutostartEntry::PathProblem problem) {
    switch (problem) {
        case AutostartEntry::PathProblem::control_character:
            return QCoreApplication::translate(
                "Tray",
                "Quillmere cannot start at login from this folder: its path holds a line "
                "break, a tab or another control character, which a login entry cannot "
                "hold. Move Quillmere to another folder to start it at login.");
        case AutostartEntry::PathProblem::percent_sign:
            return QCoreApplication::translate(
                "Tray",
                "Quillmere cannot start at login from this folder: its path holds a "
                "percent sign, which desktops refuse in a login entry. Move Quillmere to "
                "another folder to start it at login.");
        case AutostartEntry::PathProblem::not_unicode:
            return QCoreApplication::translate(
                "Tray",
                "Quillmere cannot start at login from this folder: its path holds "
                "characters that are not UTF-8, which a login entry cannot hold. Move "
                "Quillmere to another folder to start it at login.");
        case AutostartEntry::PathProblem::none:
            // Leaves the switch for the empty text, which callers read as "no problem".
            break;
    }
    return {};
}

// Makes the entry as asked; on failure, the words for the box.
QString change_entry(const AutostartEntry& entry, bool on) {
    QString why;
    if (on) {
        // The path is checked before anything is written, so a refusal leaves an existing entry
        // untouched. Switching off skips this check: an entry can be removed even from a folder
        // whose path could not be written into one.
        if (QString problem = path_problem_text(entry.path_problem()); !problem.isEmpty()) {
            return problem;
        }
        if (!entry.write(&why)) {
            return QCoreApplication::translate(
                       "Tray",
                       "Quillmere could not write its login entry %1: %2\n\nStart at login is "
                       "unchanged.")
                .arg(shown_path(entry.path()), why);
        }
    } else if (!entry.remove(&why)) {
        return QCoreApplication::translate(
                   "Tray",
                   "Quillmere could not remove its login entry %1: %2\n\nStart at login is "
                   "unchanged.")
            .arg(shown_path(entry.path()), why);
    }
    return {};
}

}  // namespace

QAction* add_start_at_login_item(QMenu* menu, const AutostartEntry& entry,
                                 std::shared_ptr<MessageBoxes> boxes) {
    if (!boxes) {
        boxes = std::make_shared<QtMessageBoxes>();
    }
    auto* item = new QAction(QCoreApplication::translate("Tray", "Start at login"), menu);
    item->setObjectName(QStringLiteral("start_at_login"));
    item->setCheckable(true);
    item->setChecked(entry.starts_program());
    // The item says why it can never be switched on, before anyone tries.
    const QString problem = path_problem_text(entry.path_problem());
    if (!problem.isEmpty()) {
        item->setToolTip(problem);
        item->setStatusTip(problem);
        menu->setToolTipsVisible(true);
    }
    // Searching from the end finds the last separator, and the item goes in before it. In a menu
    // without separators the null position makes `insertAction` append the item at the end.
    const QList<QAction*> actions = menu->actions();
    const auto separator =
        std::find_if(actions.rbegin(), actions.rend(),
                     [](const QAction* action) { return action->isSeparator(); });
    menu->insertAction(separator != actions.rend() ? *separator : nullptr, item);
    // The entry can change while the program runs, so the mark is refreshed just before the menu
    // is seen. The handler keeps its own copy of `entry`; the caller's need not outlive this
    // function.
    QObject::connect(menu, &QMenu::aboutToShow, item,
                     [item, entry] { item->setChecked(entry.starts_program()); });
    // Qt has already flipped the mark when this runs, and `on` is the new state. `triggered` comes
    // from the user's activation and not from `setChecked`, so correcting the mark below does not
    // start another change. The captured `boxes` keeps the message boxes alive as long as the
    // connection.
    QObject::connect(item, &QAction::triggered, item, [item, entry, boxes](bool on) {
        const QString failure = change_entry(entry, on);
        // The mark shows what the next login will do, whatever was asked.
        item->setChecked(entry.starts_program());
        if (!failure.isEmpty()) {
            boxes->warning(QCoreApplication::translate("Tray", "Start at login"), failure);
        }
    });
    return item;
}

}  // namespace quillmere
