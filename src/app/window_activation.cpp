#include "app/window_activation.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#endif

namespace quillmere {
namespace {

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)

// The X11 launcher's time stamp rides in the startup id ("..._TIME1234"); the window manager
// weighs an activation against it, so a window raised for a fresh launch may take the focus.
quint32 startup_time(const QByteArray& startup_id) {
    const qsizetype at = startup_id.lastIndexOf("_TIME");
    if (at < 0) {
        return 0;
    }
    bool ok = false;
    const quint32 time = startup_id.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found =
        reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

xcb_window_t root_of(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A startup-notification message: the text with its terminating zero, in 20-byte pieces, the
// first marked as the beginning.
void send_startup_message(xcb_connection_t* connection, xcb_window_t sender,
                          const QByteArray& message) {
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    const QByteArray bytes = message + '\0';
    for (qsizetype at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + at,
                    static_cast<size_t>(std::min<qsizetype>(20, bytes.size() - at)));
        xcb_send_event(connection, 0, root_of(connection), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

QByteArray startup_message_value(const QByteArray& value) {
    if (!value.contains('"') && !value.contains('\\')) {
        return value;
    }
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

// Ties the window to the launch that asked for it, ends the launcher's busy feedback, and asks
// for the focus with the launch's own time.
void hand_token_to_x11(QWidget* window, const QByteArray& startup_id) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(startup_id.size()), startup_id.constData());
    send_startup_message(connection, id, "remove: ID=" + startup_message_value(startup_id));
    if (const quint32 time = startup_time(startup_id); time != 0) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom(connection, "_NET_ACTIVE_WINDOW");
        // Source 1: an application asks, on behalf of the user's launch.
        event.data.data32[0] = 1;
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, root_of(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

#endif

}  // namespace

QByteArray launcher_activation_token() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

void bring_to_front(QWidget* window, const QByteArray& token) {
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland plugin hands this variable to the compositor at the next activation.
        qputenv("XDG_ACTIVATION_TOKEN", token);
    }
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)
    if (!token.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        hand_token_to_x11(window, token);
    }
#endif
}

}  // namespace quillmere
