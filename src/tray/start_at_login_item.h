#pragma once

#include "desktop/autostart_entry.h"

#include <memory>

class QAction;
class QMenu;

namespace quillmere {

class MessageBoxes;

// Adds the checkable "Start at login" item to `menu`, above its last separator (the one before
// "Quit"): it writes or removes `entry`, and its check mark, read again each time the menu opens,
// says whether the next login starts this program. A change that fails leaves the entry and the
// mark as they were and tells the user why in a warning box of `boxes` (message boxes of the
// item's own when null); a program whose path no entry can carry says so on the item and in the
// box, and writes nothing.
QAction* add_start_at_login_item(QMenu* menu, const AutostartEntry& entry,
                                 std::shared_ptr<MessageBoxes> boxes = nullptr);

}  // namespace quillmere
