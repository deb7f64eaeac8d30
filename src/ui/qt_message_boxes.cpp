#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quillmere {
namespace {

bool is_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            return true;
        default:
            return false;
    }
}

// The program's main window, which the box stays in front of.
QWidget* main_window() {
    // Without a visible main window the box gets no parent and stands alone.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("quillmere") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The frame's buttons and icon, each about a line high and a little more wide, share the title
// bar with the title.
constexpr int TITLE_BAR_BUTTONS = 4;
constexpr int TITLE_BAR_BUTTON_PADDING = 8;

// A box only as wide as its text has the window manager cut its title to "…" ("Balance" over
// "Valid"): the box is made at least as wide as the title and the frame's buttons beside it.
// The title is drawn bold by most frames.
void make_room_for_title(QMessageBox& box, const QString& title) {
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int room = metrics.horizontalAdvance(title) +
                     TITLE_BAR_BUTTONS * (metrics.height() + TITLE_BAR_BUTTON_PADDING);
    // The box sets its own size from its layout's minimum when it is shown.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        box.setMinimumWidth(room);
    }
}

QMessageBox::Icon icon_of(BoxKind kind) {
    switch (kind) {
        case BoxKind::information:
            return QMessageBox::Information;
        case BoxKind::warning:
            return QMessageBox::Warning;
        case BoxKind::error:
            break;
    }
    // The switch has no default, so that a compiler can warn when a new BoxKind is left out.
    return QMessageBox::Critical;
}

}  // namespace

void QtMessageBoxes::information(const QString& title, const QString& text) {
    show_and_wait(QMessageBox::Information, title, text);
}

void QtMessageBoxes::warning(const QString& title, const QString& text) {
    show_and_wait(QMessageBox::Warning, title, text);
}

void QtMessageBoxes::error(const QString& title, const QString& text) {
    show_and_wait(QMessageBox::Critical, title, text);
}

void QtMessageBoxes::close_all() {
    // Newest first, as the user would answer them.
    const auto boxes = open_;
    // Works on a copy, because done() emits finished, whose handler may erase from open_ in the
    // middle of the loop. The copied pointers clear themselves if a callback deletes a box that is
    // still to come.
    std::for_each(boxes.rbegin(), boxes.rend(), [](const QPointer<QMessageBox>& box) {
        if (box) {
            box->done(QMessageBox::Ok);
        }
    });
}

void QtMessageBoxes::show_without_waiting(BoxKind kind, const QString& title, const QString& text,
                                          std::function<void()> closed) {
    auto* box = new QMessageBox(icon_of(kind), title, text, QMessageBox::Ok, main_window());
    unwaited_.emplace_back(box);
    connect(box, &QDialog::finished, this, [this, box, closed = std::move(closed)] {
        // Both lists let go of the box before `closed` runs, so the callback may open another box
        // and finds this one no longer counted. The box is still emitting its signal here, hence
        // deleteLater() rather than delete.
        unwaited_.erase(std::remove(unwaited_.begin(), unwaited_.end(), box), unwaited_.end());
        forget(box);
        box->deleteLater();
        if (closed) {
            closed();
        }
    });
    // The main window takes its boxes with it when it goes; once its end is through, the
    // pointers to it have cleared.
    connect(box, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { forget(nullptr); }); });
    present(*box, title);
}

QtMessageBoxes::~QtMessageBoxes() {
    // Boxes left unanswered at the end go with this object; nobody waits for them.
    for (const auto& box : unwaited_) {
        // A box that the main window has already deleted reads as null here, and deleting null
        // does nothing.
        delete box.data();
    }
    // The application object may be gone before this one.
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void QtMessageBoxes::show_and_wait(QMessageBox::Icon icon, const QString& title,
                                   const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, main_window());
    QEventLoop wait;
    connect(&box, &QDialog::finished, &wait, &QEventLoop::quit);
    present(box, title);
    // Quitting the application ends this wait too.
    wait.exec(QEventLoop::DialogExec);
    // Must run while the box on the stack is still alive, or the filter could stay installed with
    // no box left to answer.
    forget(&box);
}

void QtMessageBoxes::present(QMessageBox& box, const QString& title) {
    box.setObjectName(QStringLiteral("message_box"));
    box.setWindowModality(Qt::NonModal);
    box.setAccessibleName(title);
    make_room_for_title(box, title);
    if (open_.empty()) {
        qApp->installEventFilter(this);
    }
    open_.emplace_back(&box);
    box.show();
    box.raise();
    box.activateWindow();
}

void QtMessageBoxes::forget(QMessageBox* box) {
    // Boxes already deleted go too; a widget tells of its end before its pointers clear.
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [box](const QPointer<QMessageBox>& open) {
                                   // A null `box` matches the cleared pointers alone, so
                                   // forget(nullptr) only tidies the list.
                                   return open == box || open.isNull();
                               }),
                open_.end());
    if (open_.empty()) {
        qApp->removeEventFilter(this);
    }
}

bool QtMessageBoxes::eventFilter(QObject* watched, QEvent* event) {
    // Events that are not input, such as paint, timer and close events, pass even while a box is
    // open.
    if (!is_input(event->type()) || open_.empty()) {
        return QObject::eventFilter(watched, event);
    }
    // Only the newest box takes input, as with a modal dialog.
    QMessageBox* newest = open_.back();
    // Qt hands input to the native window first and then to a widget in it, so both kinds of
    // receiver are checked. Returning false lets the event through; a button inside the box passes
    // because its window() is the box.
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        if (widget->window() == newest) {
            return false;
        }
    } else if (auto* window = qobject_cast<QWindow*>(watched)) {
        if (newest != nullptr && window == newest->windowHandle()) {
            return false;
        }
    } else {
        return QObject::eventFilter(watched, event);
    }
    // A click elsewhere is swallowed, but brings the waiting box to the front so that the user
    // sees what blocks the program.
    if (newest != nullptr && event->type() == QEvent::MouseButtonPress) {
        newest->raise();
        newest->activateWindow();
    }
    return true;
}

}  // namespace quillmere
