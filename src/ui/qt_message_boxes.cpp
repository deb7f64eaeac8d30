#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace quillmere {

void QtMessageBoxes::information(const QString& title, const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), title, text);
}

void QtMessageBoxes::warning(const QString& title, const QString& text) {
    QMessageBox::warning(QApplication::activeWindow(), title, text);
}

void QtMessageBoxes::error(const QString& title, const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

}  // namespace quillmere
