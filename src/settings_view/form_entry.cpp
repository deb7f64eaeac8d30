/*
 * Gives the form's text fields their key-release signal and, on the first construction, registers
 * the factory that supplies their accessible interface. That interface comes back to the entry for
 * its readable text and character rectangles, so a subclass changes what is read out by overriding
 * readable_text().
 */
#include "settings_view/form_entry.h"

#include "settings_view/form_entry_accessible.h"

#include <QAccessible>
#include <QKeyEvent>

namespace quillmere {
namespace {

// Every kind of form entry, masked ones included, reads through the one interface.
QAccessibleInterface* form_entry_accessible(const QString& class_name, QObject* object) {
    auto* entry = qobject_cast<FormEntry*>(object);
    // Qt asks once for each class up the object's inheritance chain; only the object's own class
    // name is answered, so a subclass is served at the first question.
    if (entry == nullptr || class_name != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    return new FormEntryAccessible(entry);
}

}  // namespace

FormEntry::FormEntry(QWidget* parent) : QLineEdit(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(form_entry_accessible);
        return true;
    }();
    (void)installed;
}

void FormEntry::cut_selection() {
    cut();
}

void FormEntry::copy_selection() {
    copy();
}

QString FormEntry::readable_text() const {
    return text();
}

QRect FormEntry::character_rect(int offset) const {
    const QString shown = displayText();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // Measured from the caret, which Qt places with the text's scrolling taken into account.
    const QFontMetrics metrics = fontMetrics();
    const QRect caret = cursorRect();
    // With the caret at x 50 after three characters of 8 px, the text starts at 26 and offset 1 at
    // 34.
    const int left = caret.center().x() - metrics.horizontalAdvance(shown.left(cursorPosition())) +
                     metrics.horizontalAdvance(shown.left(offset));
    return {left, caret.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height()};
}

void FormEntry::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    emit key_released();
}

}  // namespace quillmere
