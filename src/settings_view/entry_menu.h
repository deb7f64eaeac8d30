#pragma once

#include <QMenu>
#include <QPointer>

namespace quillmere {

class FormEntry;

// The Cut/Copy/Paste pop-up menu of one settings entry. The right and the middle mouse button
// on the entry open it at the pointer, in place of the toolkit's own menu and of the middle
// button's paste.
class EntryMenu : public QMenu {
    Q_OBJECT
  public:
    EntryMenu(FormEntry* entry, QWidget* owner);

    // Opens the menu at a position on the screen.
    void popup_at(const QPoint& global_position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Compared by address only: the filter also sees the entry's last events while it is being
    // destroyed, when it is no longer a FormEntry.
    const QObject* target_;
    QPointer<FormEntry> entry_;
};

}  // namespace quillmere
