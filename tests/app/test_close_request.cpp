// The window manager's close request for the main window, sent while a message box is open,
// under a private X server: the program must close the box and end normally.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

namespace {

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString window_title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_name,
                     xcb_atom_t utf8) {
    const auto cookie = xcb_get_property(connection, 0, window, net_wm_name, utf8, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

bool is_viewable(xcb_connection_t* connection, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The shown top-level window with that title, if there is one.
std::optional<xcb_window_t> shown_window(xcb_connection_t* connection, const QString& title) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t net_wm_name = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr), &free);
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (window_title(connection, children[i], net_wm_name, utf8) == title &&
            is_viewable(connection, children[i])) {
            return children[i];
        }
    }
    return std::nullopt;
}

// What a window manager sends when the user clicks the title bar's close button.
void send_close_request(xcb_connection_t* connection, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

class TestCloseRequest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        for (int number = 60; number < 100; ++number) {
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                display_ = QStringLiteral(":%1").arg(number);
                break;
            }
        }
        QVERIFY(!display_.isEmpty());
        server_.start(QStringLiteral("Xvfb"), {display_, QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x900x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(server_.waitForStarted(5000), "Xvfb is not installed");
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display_.mid(1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        connection_.reset(xcb_connect(display_.toLatin1().constData(), nullptr));
        QVERIFY(connection_ && xcb_connection_has_error(connection_.get()) == 0);
    }

    void cleanupTestCase() {
        connection_.reset();
        server_.terminate();
        server_.waitForFinished(5000);
    }

    void close_request_while_the_welcome_box_is_open_ends_the_program() {
        // A copy of the program of its own, so that the settings file beside it is the test's.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("quillmere"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

        QProcess quillmere;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        quillmere.setProcessEnvironment(environment);
        quillmere.setProcessChannelMode(QProcess::ForwardedChannels);
        quillmere.start(program, {});
        QVERIFY(quillmere.waitForStarted(5000));

        // No settings file: the welcome box opens 600 ms after the window.
        std::optional<xcb_window_t> main_window;
        QTRY_VERIFY_WITH_TIMEOUT(
            shown_window(connection_.get(), QStringLiteral("Welcome to Quillmere")), 15000);
        main_window = shown_window(connection_.get(), QStringLiteral("Quillmere"));
        QVERIFY(main_window);

        QElapsedTimer clock;
        clock.start();
        send_close_request(connection_.get(), *main_window);
        const bool ended = quillmere.waitForFinished(1000);
        if (!ended) {
            quillmere.kill();
            quillmere.waitForFinished(5000);
        }
        QVERIFY2(ended, "the program did not end within a second of the close request");
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), 0);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("deepseek_settings.json"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("crash.log"))));
        qInfo("ended %lld ms after the close request", static_cast<long long>(clock.elapsed()));
    }

  private:
    QString display_;
    QProcess server_;
    Connection connection_;
};

QTEST_GUILESS_MAIN(TestCloseRequest)
#include "test_close_request.moc"
