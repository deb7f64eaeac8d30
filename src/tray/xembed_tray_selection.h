#pragma once

// Only for code built with xcb (QT_CONFIG(xcb) and QUILLMERE_HAVE_XCB).

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace quillmere {

// The atom of _NET_SYSTEM_TRAY_S<screen>, the selection that an X11 tray of the older kind owns
// on that screen; XCB_ATOM_NONE when the server gives none. With `only_existing` the atom is not
// made when no one has made it yet, and then no tray owns the selection.
inline xcb_atom_t xembed_tray_selection(xcb_connection_t* connection, int screen,
                                        bool only_existing) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, only_existing ? 1 : 0, static_cast<std::uint16_t>(name.size()),
                        name.c_str()),
        nullptr);
    const xcb_atom_t selection =
        atom != nullptr ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    return selection;
}

}  // namespace quillmere
