#pragma once

#include <QAccessible>

class QFrame;

namespace quillmere {

// Qt reports a QFrame to assistive technology as a frame, the role of a top-level window; a
// screen reader then takes the frame for a window of its own that is never active and drops
// every focus change inside it. Once this is in use, a QFrame that is not a window reads as a
// pane, a part of the window it is in, or in the role that set_container_role() gave it.
void use_container_roles();

// The role `frame` reads in instead of a pane, such as a notification. Given before anything
// asks for the frame's accessible interface, which keeps the role it was made with.
void set_container_role(QFrame* frame, QAccessible::Role role);

}  // namespace quillmere
