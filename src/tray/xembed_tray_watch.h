#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

namespace quillmere {

// Tells when an X11 tray of the older kind (XEmbed: tint2, trayer, older panels) comes up: a
// tray takes the selection _NET_SYSTEM_TRAY_S<screen>, and the X server reports each new owner
// of a selection watched through its XFixes extension. It watches nothing on other platforms,
// or where the server lacks the extension.
class XembedTrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit XembedTrayWatch(QObject* parent = nullptr);
    ~XembedTrayWatch() override;
    XembedTrayWatch(const XembedTrayWatch&) = delete;
    XembedTrayWatch& operator=(const XembedTrayWatch&) = delete;

    // Whether owners are being watched.
    bool watching() const { return !selections_.empty(); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  signals:
    // A tray took a screen's tray selection; sent from the event loop, after the event.
    void tray_came_up();

  private:
    std::vector<std::uint32_t> selections_;  // one atom per screen
    std::uint8_t selection_notify_ = 0;      // the event code of XFixes' selection notify
};

}  // namespace quillmere
