/*
 * A line edit that signals key releases.
 */
#include "settings_view/form_entry.h"

#include <QKeyEvent>

namespace quillmere {

FormEntry::FormEntry(QWidget* parent) : QLineEdit(parent) {}

void FormEntry::cut_selection() {
    cut();
}

void FormEntry::copy_selection() {
    copy();
}

void FormEntry::keyReleaseEvent(QKeyEvent* event) {
    // The base class goes first, so receivers find the key already handled.
    QLineEdit::keyReleaseEvent(event);
    emit key_released();
}

}  // namespace quillmere
