#pragma once

#include "desktop/autostart_entry.h"

class QAction;
class QMenu;

namespace quillmere {

// Adds the checkable "Start at login" item to `menu`, above its last separator (the one before
// "Quit"): it writes or removes `entry`, and its check mark is read from the entry each time
// the menu opens, so it shows what the next login will do.
QAction* add_start_at_login_item(QMenu* menu, const AutostartEntry& entry);

}  // namespace quillmere
