#pragma once

#include <QIcon>

namespace quillmere {

// The window's icon from the renders compiled into the program (":/icons/SIZE.png"): task bars
// and title bars find a sharp small one, and window switchers take the larger sizes from the
// theme.
QIcon app_icon();

}  // namespace quillmere
