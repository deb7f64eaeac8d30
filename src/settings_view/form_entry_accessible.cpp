/*
 * Answers assistive technology's questions about a form entry and carries out its edits, keeping
 * no state of its own. Text, length and ranges are read through readable_text(), so a subclass's
 * substitute is what goes out, while caret, selection and edits act on the entry itself. Offsets
 * fit both only as long as the two texts have the same length.
 */
#include "settings_view/form_entry_accessible.h"

#include "settings_view/accessible_text_range.h"
#include "settings_view/form_entry.h"

#include <QValidator>

namespace quillmere {

FormEntryAccessible::FormEntryAccessible(FormEntry* entry)
    : QAccessibleWidget(entry, QAccessible::EditableText) {}

FormEntry* FormEntryAccessible::entry() const {
    return static_cast<FormEntry*>(widget());
}

void* FormEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Each cast yields the address of that base within the object, which differs from the object's
    // own under multiple inheritance; the void pointer could not be adjusted later.
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString FormEntryAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return entry()->readable_text();
    }
    return QAccessibleWidget::text(kind);
}

void FormEntryAccessible::setText(QAccessible::Text kind, const QString& text) {
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    if (entry()->isReadOnly()) {
        return;
    }
    QString candidate = text;
    int position = 0;
    // An Intermediate value is refused as well as an Invalid one. validate() may rewrite its
    // argument, so it works on a copy, and that copy is what gets stored.
    if (const QValidator* validator = entry()->validator();
        validator != nullptr &&
        validator->validate(candidate, position) != QValidator::Acceptable) {
        return;
    }
    entry()->setText(candidate);
}

QAccessible::State FormEntryAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = entry()->isReadOnly();
    state.editable = !entry()->isReadOnly();
    state.passwordEdit = entry()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void FormEntryAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
    *start_offset = 0;
    *end_offset = 0;
    // A line edit has one selection at most, so an index other than 0 reports the empty range 0 to
    // 0.
    if (selection_index == 0 && entry()->hasSelectedText()) {
        *start_offset = entry()->selectionStart();
        *end_offset = entry()->selectionEnd();
    }
}

int FormEntryAccessible::selectionCount() const {
    return entry()->hasSelectedText() ? 1 : 0;
}

void FormEntryAccessible::addSelection(int start_offset, int end_offset) {
    // Replaces the current selection, since a second one cannot exist beside it.
    setSelection(0, start_offset, end_offset);
}

void FormEntryAccessible::removeSelection(int selection_index) {
    if (selection_index == 0) {
        entry()->deselect();
    }
}

void FormEntryAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
    if (selection_index == 0) {
        // The end offset is exclusive and becomes a length: 2 to 5 selects three characters from
        // 2.
        entry()->setSelection(start_offset, end_offset - start_offset);
    }
}

int FormEntryAccessible::cursorPosition() const {
    return entry()->cursorPosition();
}

void FormEntryAccessible::setCursorPosition(int position) {
    entry()->setCursorPosition(position);
}

QString FormEntryAccessible::text(int start_offset, int end_offset) const {
    return accessible_text_range(entry()->readable_text(), start_offset, end_offset);
}

int FormEntryAccessible::characterCount() const {
    return static_cast<int>(entry()->readable_text().size());
}

QRect FormEntryAccessible::characterRect(int offset) const {
    const QRect local = entry()->character_rect(offset);
    // An offset outside the text stays a null rectangle instead of being mapped to a real place on
    // the screen.
    return local.isNull() ? QRect() : QRect(entry()->mapToGlobal(local.topLeft()), local.size());
}

int FormEntryAccessible::offsetAtPoint(const QPoint& point) const {
    return entry()->cursorPositionAt(entry()->mapFromGlobal(point));
}

void FormEntryAccessible::scrollToSubstring(int start_index, int end_index) {
    // Each caret move scrolls the line, so the start goes last: it ends up in view even when the
    // range is wider than the entry. The caret stays there.
    entry()->setCursorPosition(end_index);
    entry()->setCursorPosition(start_index);
}

QString FormEntryAccessible::attributes(int /*offset*/, int* start_offset, int* end_offset) const {
    *start_offset = 0;
    *end_offset = characterCount();
    return {};
}

void FormEntryAccessible::deleteText(int start_offset, int end_offset) {
    replaceText(start_offset, end_offset, QString());
}

void FormEntryAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void FormEntryAccessible::replaceText(int start_offset, int end_offset, const QString& text) {
    if (entry()->isReadOnly()) {
        return;
    }
    // Through the entry's own editing, so that its validator and its undo see the change.
    entry()->setSelection(start_offset, end_offset - start_offset);
    // insert() overwrites the selection: "X" over 2 to 4 of "abcdef" gives "abXef". An empty range
    // just inserts, and an empty text just deletes, which is what insertText() and deleteText()
    // rely on.
    entry()->insert(text);
}

}  // namespace quillmere
