#pragma once

#include <QAccessibleWidget>

namespace quillmere {

class FormEntry;

// What assistive technology reads of a form entry, in place of Qt's reading of a line edit:
// Qt's gives every character a text attribute run of its own that ends before the character,
// and a screen reader that splits the text by those runs (Orca does, by language) leaves the
// last character out: "alic" for "alice". Here the whole text is one run. A masked entry reads
// as its mask alone, in its text, its value and its name.
class FormEntryAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
  public:
    explicit FormEntryAccessible(FormEntry* entry);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;

    void selection(int selection_index, int* start_offset, int* end_offset) const override;
    int selectionCount() const override;
    void addSelection(int start_offset, int end_offset) override;
    void removeSelection(int selection_index) override;
    void setSelection(int selection_index, int start_offset, int end_offset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start_offset, int end_offset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start_index, int end_index) override;
    QString attributes(int offset, int* start_offset, int* end_offset) const override;

    void deleteText(int start_offset, int end_offset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start_offset, int end_offset, const QString& text) override;

  private:
    FormEntry* entry() const;
};

}  // namespace quillmere
