#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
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
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("quillmere") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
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
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (*it) {
            (*it)->done(QMessageBox::Ok);
        }
    }
}

void QtMessageBoxes::show_and_wait(QMessageBox::Icon icon, const QString& title,
                                   const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, main_window());
    box.setObjectName(QStringLiteral("message_box"));
    box.setWindowModality(Qt::NonModal);
    box.setAccessibleName(title);

    if (open_.empty()) {
        qApp->installEventFilter(this);
    }
    open_.emplace_back(&box);
    QEventLoop wait;
    connect(&box, &QDialog::finished, &wait, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    // Quitting the application ends this wait too.
    wait.exec(QEventLoop::DialogExec);

    open_.erase(std::remove(open_.begin(), open_.end(), &box), open_.end());
    if (open_.empty()) {
        qApp->removeEventFilter(this);
    }
}

bool QtMessageBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (!is_input(event->type()) || open_.empty()) {
        return QObject::eventFilter(watched, event);
    }
    // Only the newest box takes input, as with a modal dialog.
    QMessageBox* newest = open_.back();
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
    if (newest != nullptr && event->type() == QEvent::MouseButtonPress) {
        newest->raise();
        newest->activateWindow();
    }
    return true;
}

}  // namespace quillmere
