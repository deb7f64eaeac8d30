#pragma once

#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QIcon;
class QMenu;

namespace quillmere {

// The desktop's tray as the indicator uses it: the shipped program puts a QSystemTrayIcon
// behind it, tests a stand-in that records what the tray would show.
class TraySurface {
  public:
    using Activated = std::function<void(QSystemTrayIcon::ActivationReason)>;

    virtual ~TraySurface() = default;
    // Whether the desktop offers a tray now.
    virtual bool tray_available() = 0;
    // Puts the icon in the tray with `menu` as its context menu; `activated` hears every click.
    virtual void show(QMenu* menu, Activated activated) = 0;
    virtual void set_icon(const QIcon& icon) = 0;
    virtual void set_tooltip(const QString& text) = 0;
    // Asks for the user's attention with a message that no notification service showed, until
    // end_attention(): a status-notifier tray holds its attention state (the message as its
    // tooltip); an X11 tray of the older kind, which has no such state, shows it in a balloon.
    virtual void ask_attention(const QString& title, const QString& text) = 0;
    virtual void end_attention() = 0;
    // `check` runs whenever a tray may have come up since the last look, as the trays' protocols
    // announce it: a status-notifier watcher or its host registered (a panel started late, or
    // the desktop's shell restarted), or an X11 tray took its selection.
    virtual void watch_for_tray(std::function<void()> check) = 0;
};

}  // namespace quillmere
