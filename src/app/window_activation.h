#pragma once

#include <QByteArray>

class QWidget;

namespace quillmere {

// The launcher's token for the window that a start brings up: the Wayland activation token or
// the X11 startup id the desktop passed to this start, empty when it passed none. Read before
// the application object exists, which takes them out of the environment.
QByteArray launcher_activation_token();

// Shows `window` (restored if minimised), raises and activates it, handing the window system
// `token` (from launcher_activation_token() of another start) so that it lets the window take
// the focus.
void bring_to_front(QWidget* window, const QByteArray& token);

}  // namespace quillmere
