/*
 * Watches the tray selection of each X11 screen through XFixes and emits tray_came_up() when one
 * gets an owner. The constructor asks the X server for the events and installs the object as a
 * native event filter; nativeEventFilter() then picks the matching events out of Qt's stream. An
 * empty selections_ means that nothing is watched and no filter is installed, which is also how a
 * build without xcb behaves.
 */
#include "tray/xembed_tray_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)
#include "tray/xembed_tray_selection.h"

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#endif

namespace quillmere {

#if QT_CONFIG(xcb) && defined(QUILLMERE_HAVE_XCB)

namespace {

// The connection belongs to Qt and must not be closed here. Null means that the program does not
// run on X11.
xcb_connection_t* x11_connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

// Only changes of owner are reported from here on: a tray that already holds its selection causes
// no signal, so the present state has to be asked for separately.
XembedTrayWatch::XembedTrayWatch(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr) {
        return;
    }
    // This reply belongs to xcb's own cache and must not be freed, unlike the version reply below.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        return;
    }
    // A client announces the version it speaks before its first request of the extension.
    std::free(xcb_xfixes_query_version_reply(
        connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    // The server gives each extension its range of event codes at run time, so the code is a sum:
    // with a first_event of 87 and the notify's offset of 0 it is 87.
    selection_notify_ =
        static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    int screen = 0;
    // The screen number advances in the loop's header together with the iterator, so a screen
    // skipped by `continue` does not shift the numbers of those after it.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0;
         xcb_screen_next(&roots), ++screen) {
        // The atom is made if no tray has made it yet: the selection is watched before anyone
        // owns it.
        const xcb_atom_t selection = xembed_tray_selection(connection, screen, false);
        if (selection == XCB_ATOM_NONE) {
            continue;
        }
        selections_.push_back(selection);
        xcb_xfixes_select_selection_input(connection, roots.data->root, selections_.back(),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    }
    // xcb buffers requests; without the flush the selections might stay unwatched until something
    // else sends the buffer.
    xcb_flush(connection);
    if (!selections_.empty()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

XembedTrayWatch::~XembedTrayWatch() {
    // The application object may be gone before this one, and then there is no filter left to
    // remove.
    if (!selections_.empty() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool XembedTrayWatch::nativeEventFilter(const QByteArray& type, void* message,
                                        qintptr* /*result*/) {
    if (type != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is masked off: 215 & 0x7f gives 87,
    // the same code as from the server.
    if ((event->response_type & 0x7f) != selection_notify_) {
        return false;
    }
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // An owner of XCB_NONE means that a tray gave its selection up, which is no reason to signal.
    if (notify->owner != XCB_NONE &&
        std::find(selections_.begin(), selections_.end(), notify->selection) != selections_.end()) {
        // Asking the tray from inside Qt's handling of an event would nest in it.
        QMetaObject::invokeMethod(this, &XembedTrayWatch::tray_came_up, Qt::QueuedConnection);
    }
    // Qt sees the event as well.
    return false;
}

#else

XembedTrayWatch::XembedTrayWatch(QObject* parent) : QObject(parent) {}

XembedTrayWatch::~XembedTrayWatch() = default;

bool XembedTrayWatch::nativeEventFilter(const QByteArray& /*type*/, void* /*message*/,
                                        qintptr* /*result*/) {
    return false;
}

#endif

}  // namespace quillmere
