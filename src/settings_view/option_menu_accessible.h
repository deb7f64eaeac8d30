#pragma once

#include <QAccessibleWidget>

namespace quillmere {

class OptionMenu;

// What assistive technology reads of an option menu: a combo box whose value is the text it
// shows, also a stored value that is none of its choices, which Qt's own reading leaves empty.
// The value is also the menu's text: a screen reader takes a combo box's value from its text,
// or from a selected item in its list, which a value outside the list does not have.
class OptionMenuAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit OptionMenuAccessible(OptionMenu* menu);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action_name) override;

    // The text is the value, read-only, without a caret or a selection.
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

  private:
    OptionMenu* menu() const;
};

}  // namespace quillmere
