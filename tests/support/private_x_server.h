#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

// An Xvfb of the test's own, looked at and driven as a window manager would: no window manager
// runs there.
class PrivateXServer {
  public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts the server on a free display and connects to it; false when that fails.
    bool start();
    const QString& display() const { return display_; }
    xcb_window_t root_window() const;

    // The shown top-level window with that title, if there is one.
    std::optional<xcb_window_t> shown_window(const QString& title) const;

    // The raw value of a window property, empty when it is not set.
    QByteArray property(xcb_window_t window, const char* name) const;
    // Whether the window's _NET_WM_STATE, as its window manager keeps it, holds that state.
    bool has_state(xcb_window_t window, const char* state) const;

    // What the window shows on the screen now, as a screenshot of it would; a null image when
    // it cannot be read.
    QImage capture(xcb_window_t window) const;

    // The sizes that the window's _NET_WM_ICON offers.
    QList<QSize> icon_sizes(xcb_window_t window) const;

    // What a window manager sends when the user clicks the title bar's close button.
    void send_close_request(xcb_window_t window) const;

    // Maps a plain window of the test's own over the whole screen and gives it the keyboard
    // focus, as another program the user turned to; returns it.
    xcb_window_t cover_screen();
    // The shown top-level window highest in the stacking order, if any.
    std::optional<xcb_window_t> topmost_shown_window() const;

    // Takes the selection of an X11 tray of the older kind (XEmbed) with a window of the test's
    // own, as a panel with such a tray does; stop_being_tray() gives it up.
    void become_tray();
    void stop_being_tray();
    // The windows that have asked the tray to dock them since it last became one.
    QList<xcb_window_t> dock_requests();

  private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    xcb_atom_t atom(const char* name) const;

    QString display_;
    QProcess server_;
    xcb_window_t tray_ = XCB_NONE;
    QList<xcb_window_t> dock_requests_;
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};
