/*
 * Shows a mask in place of the typed characters and puts the same mask on the clipboard. The Copy
 * and Cut shortcuts are caught before the line edit handles them and go to the overrides that
 * other callers use.
 */
#include "settings_view/masked_entry.h"

#include "settings_view/masked_entry_events.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace quillmere {

MaskedEntry::MaskedEntry(QChar mask, QWidget* parent) : FormEntry(parent), mask_(mask) {
    mask_entry_text_events();
    setEchoMode(QLineEdit::Password);
}

QString MaskedEntry::readable_text() const {
    // Counts UTF-16 units, so that offsets match the entry's own: an emoji of two units gives two
    // mask characters here but one in copy_selection().
    return QString(text().size(), mask_);
}

void MaskedEntry::copy_selection() {
    if (!hasSelectedText()) {
        return;
    }
    // One mask character per character, however many UTF-16 units each one takes.
    const auto characters = selectedText().toUcs4().size();
    QGuiApplication::clipboard()->setText(QString(characters, mask_));
}

void MaskedEntry::cut_selection() {
    if (!hasSelectedText() || isReadOnly()) {
        return;
    }
    // The copy comes first, because del() removes the selection it counts.
    copy_selection();
    del();
}

void MaskedEntry::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy_selection();
        event->accept();
        return;
    }
    if (event == QKeySequence::Cut) {
        cut_selection();
        event->accept();
        return;
    }
    FormEntry::keyPressEvent(event);
}

}  // namespace quillmere
