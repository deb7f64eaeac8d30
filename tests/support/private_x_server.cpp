/*
 * Runs an Xvfb as a child process and talks to it over one XCB connection, so that a test can look
 * at windows and act on them from outside the application. start() has to succeed first, since the
 * other methods use the connection unchecked. Queries send a request and block until its reply;
 * where none comes, the caller gets an empty, null or false result. The tray methods share state:
 * become_tray() sets the window that dock_requests() matches messages against as it drains the
 * event queue.
 */
#include "support/private_x_server.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// XCB allocates each reply with malloc and leaves it to the caller, so this frees it on early
// returns too.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

// Disconnects while the server still runs, then gives it up to five seconds to end after
// terminate().
PrivateXServer::~PrivateXServer() {
    connection_.reset();
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        server_.waitForFinished(5000);
    }
}

bool PrivateXServer::start() {
    // The server picks a free display itself and names it once it listens: a free number found
    // by looking could be taken by a test starting beside this one, which would then share its
    // server and see its windows.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -displayfd 1 the server writes its display number to standard output, the channel read
    // below; only its error output is forwarded.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) {
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // canReadLine() waits for the newline, so a number such as 12 is not read as 1. The wait goes
    // in slices of 100 ms for about ten seconds, and stops early if the server exits.
    while (!server_.canReadLine() && waited.elapsed() < 10000 &&
           server_.state() == QProcess::Running) {
        server_.waitForReadyRead(100);
    }
    bool named = false;
    // When nothing was written, toInt() fails on the empty text, so a timeout and an early exit
    // both end in false. A line "7" gives display ":7".
    const int number = server_.readLine().trimmed().toInt(&named);
    if (!named) {
        return false;
    }
    display_ = QStringLiteral(":%1").arg(number);
    connection_.reset(xcb_connect(display_.toLatin1().constData(), nullptr));
    // xcb_connect() returns an object even when it fails, so the error state has to be asked for
    // as well.
    return connection_ && xcb_connection_has_error(connection_.get()) == 0;
}

xcb_atom_t PrivateXServer::atom(const char* name) const {
    // The 0 has the server create an atom that does not exist yet, so a name no client has used
    // still gets a valid one.
    const auto cookie =
        xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name);
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection_.get(), cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QByteArray PrivateXServer::property(xcb_window_t window, const char* name) const {
    // The limit counts 32-bit units: 1u << 22 is 4,194,304 of them, or 16 MiB, and a longer value
    // is cut there. The 0 before the window keeps the property from being deleted by the read.
    const auto cookie = xcb_get_property(connection_.get(), 0, window, atom(name),
                                         XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 22);
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_.get(), cookie, nullptr), &std::free);
    if (!reply) {
        return {};
    }
    // The length is in bytes, 0 for a property that is not set. QByteArray takes a negative size
    // to mean text ending in a zero byte, hence the clamp.
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      length > 0 ? length : 0);
}

xcb_window_t PrivateXServer::root_window() const {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
}

// The property is a list of 32-bit atoms, so 8 bytes hold two states. An unset property holds none
// and gives false.
bool PrivateXServer::has_state(xcb_window_t window, const char* state) const {
    const QByteArray value = property(window, "_NET_WM_STATE");
    const xcb_atom_t wanted = atom(state);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(value.constData());
    const std::size_t count = static_cast<std::size_t>(value.size()) / sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// Looks only at direct children of the root: without a window manager, no frame window comes
// between the root and a program's window.
std::optional<xcb_window_t> PrivateXServer::shown_window(const QString& title) const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
    ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_.get(), xcb_query_tree(connection_.get(), screen->root),
                             nullptr),
        &std::free);
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection_.get(), xcb_get_window_attributes(connection_.get(), children[i]),
                nullptr),
            &std::free);
        // A window destroyed since the tree was read has no attributes reply and is passed over.
        // The title must match exactly.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            QString::fromUtf8(property(children[i], "_NET_WM_NAME")) == title) {
            return children[i];
        }
    }
    return std::nullopt;
}

QImage PrivateXServer::capture(xcb_window_t window) const {
    xcb_connection_t* connection = connection_.get();
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    // The row length below is width x 4 bytes, 5120 for a width of 1280, which holds for these two
    // depths.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32)) {
        return {};
    }
    ReplyPtr<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0U),
                            nullptr),
        &std::free);
    if (!image) {
        return {};
    }
    // Xvfb keeps each pixel of its 24-bit screen, and of windows with an alpha channel, in 32
    // bits, as QImage's RGB32 does; the alpha is not looked at.
    const QImage view(xcb_get_image_data(image.get()), geometry->width, geometry->height,
                      static_cast<qsizetype>(geometry->width) * 4, QImage::Format_RGB32);
    // The view borrows the reply's memory, which is freed on return, so the caller needs a deep
    // copy.
    return view.copy();
}

QList<QSize> PrivateXServer::icon_sizes(xcb_window_t window) const {
    // Width, height and then width x height pixels, for each size in turn.
    const QByteArray value = property(window, "_NET_WM_ICON");
    const auto* data = reinterpret_cast<const uint32_t*>(value.constData());
    const std::size_t count = static_cast<std::size_t>(value.size()) / sizeof(uint32_t);
    QList<QSize> sizes;
    // Each turn needs a whole header of two values. A 16 x 16 icon at 0 moves on by 2 + 256, so
    // the next header is read at 258; pixels cut short put `at` past the count and end the loop.
    for (std::size_t at = 0; at + 2 <= count;) {
        const uint32_t width = data[at];
        const uint32_t height = data[at + 1];
        sizes.append(QSize(static_cast<int>(width), static_cast<int>(height)));
        at += 2 + static_cast<std::size_t>(width) * height;
    }
    return sizes;
}

void PrivateXServer::send_close_request(xcb_window_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window.
    xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // No reply is waited for here, so without the flush the request could stay in XCB's buffer.
    xcb_flush(connection_.get());
}

xcb_window_t PrivateXServer::cover_screen() {
    xcb_connection_t* connection = connection_.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t cover = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, cover);
    const uint32_t on_top = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, cover, XCB_CONFIG_WINDOW_STACK_MODE, &on_top);
    // X refuses the focus to a window that is not viewable, so this has to follow the mapping.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, cover, XCB_CURRENT_TIME);
    // The reply itself is not needed: the server handles requests in order, so once it arrives the
    // window is mapped, raised and focused.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return cover;
}

std::optional<xcb_window_t> PrivateXServer::topmost_shown_window() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
    ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_.get(), xcb_query_tree(connection_.get(), screen->root),
                             nullptr),
        &std::free);
    if (!tree) {
        return std::nullopt;
    }
    // The children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection_.get(), xcb_get_window_attributes(connection_.get(), children[i]),
                nullptr),
            &std::free);
        // Menus and tooltips are usually override-redirect windows, which a window manager leaves
        // alone; they do not count as the topmost window.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            !attributes->override_redirect) {
            return children[i];
        }
    }
    return std::nullopt;
}

void PrivateXServer::become_tray() {
    // A new tray hears only of the docks asked of it.
    dock_requests();
    // The call above has moved any waiting messages from the event queue into this list, so
    // clearing it drops those as well.
    dock_requests_.clear();
    xcb_connection_t* connection = connection_.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    tray_ = xcb_generate_id(connection);
    // This window is never mapped: it is there to own the selection and to be the address of dock
    // requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, tray_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The 0 at the end is the screen number, the same screen that start() sets up.
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(connection, tray_, selection, XCB_CURRENT_TIME);
    // A new tray tells the clients already running.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = tray_;
    // Clients waiting for a tray listen on the root window with this mask.
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    // Waits for the server as cover_screen() does, so that the selection request has been handled
    // on return.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Destroying the owner window makes the server give up the selection with it. Clearing tray_ turns
// a second call into nothing.
void PrivateXServer::stop_being_tray() {
    if (tray_ != XCB_NONE) {
        xcb_destroy_window(connection_.get(), tray_);
        tray_ = XCB_NONE;
        xcb_flush(connection_.get());
    }
}

// Polling does not block, so a test expecting a request may have to call this repeatedly. The list
// keeps growing across calls until become_tray() clears it.
QList<xcb_window_t> PrivateXServer::dock_requests() {
    const xcb_atom_t opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    constexpr uint32_t REQUEST_DOCK = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        // The top bit marks an event sent by another client: 161 & 0x7f is 33, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == opcode && message->window == tray_ &&
                message->data.data32[1] == REQUEST_DOCK) {
                // For a dock request, the value after the opcode is the window to be docked.
                dock_requests_.append(message->data.data32[2]);
            }
        }
        // Events of other kinds are dropped here too, so nothing else can wait for them on this
        // connection.
        free(event);
    }
    return dock_requests_;
}
