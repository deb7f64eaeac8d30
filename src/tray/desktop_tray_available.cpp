/*
 * Finds out whether a tray icon has somewhere to go by asking the session bus and, on X11, the X
 * server. A status-notifier host counts on X11 and Wayland, an owned tray selection on X11 alone.
 * On those platforms Qt is asked only after one of the two is found, and its answer still decides.
 * No result is kept between calls, so each call blocks its caller for the round trips again.
 */
#include "tray/desktop_tray_available.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)
#include "tray/xembed_tray_selection.h"

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace quillmere {
namespace {

const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
// A watcher that hangs must not hold the window for long.
constexpr int ASK_TIMEOUT_MS = 2000;

}  // namespace

bool status_notifier_host_up() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    // A failed query yields a default-constructed false, so it counts as no watcher.
    if (!bus.interface()->isServiceRegistered(WATCHER).value()) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        WATCHER, WATCHER_PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WATCHER << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, ASK_TIMEOUT_MS);
    // Properties.Get wraps its value in a variant, hence the double unwrapping; an error or a
    // timeout is not a ReplyMessage and gives false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

namespace {

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)
// An X11 tray of the older kind owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool xembed_tray_up() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    int screen = 0;
    // `screen` advances with the iterator because the selection's name carries the screen number:
    // two screens mean S0, then S1.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0;
         xcb_screen_next(&roots), ++screen) {
        // Only an atom that exists can name a selection someone owns.
        const xcb_atom_t selection = xembed_tray_selection(connection, screen, true);
        if (selection == XCB_ATOM_NONE) {
            continue;
        }
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = owner != nullptr && owner->owner != XCB_NONE;
        // The caller owns xcb's reply; free() accepts null, so a failed request needs no branch.
        std::free(owner);
        if (owned) {
            return true;
        }
    }
    return false;
}
#else
bool xembed_tray_up() {
    return false;
}
#endif

}  // namespace

bool desktop_tray_available() {
    const QString platform = QGuiApplication::platformName();
    const bool x11 = platform == QStringLiteral("xcb");
    // The prefix also matches variants such as "wayland-egl".
    if (!x11 && !platform.startsWith(QStringLiteral("wayland"))) {
        return QSystemTrayIcon::isSystemTrayAvailable();
    }
    // The X server is asked only when no host is up.
    if (!status_notifier_host_up() && !(x11 && xembed_tray_up())) {
        return false;
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace quillmere
