#pragma once

#include "tray/tray_icon_image.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QMenu;

namespace quillmere {

class TraySurface;

// What the tray's menu and click do; the window supplies them.
struct TrayActions {
    std::function<void()> raise_window;
    std::function<void()> refresh_now;
    std::function<void()> new_session;
    std::function<void()> open_usage_page;
    std::function<void()> open_history;
    std::function<void()> quit;
};

// The icon in the desktop's tray, where it has one: the meter's percent at a glance, the balance
// and forecast on hover, a left click to bring the window up and a menu of the main actions.
// A tray that comes up after the start gets the icon then.
class TrayIndicator : public QObject {
    Q_OBJECT
  public:
    // `surface` may be null: the desktop's own tray.
    TrayIndicator(TrayActions actions, std::shared_ptr<TraySurface> surface,
                  QObject* parent = nullptr);
    ~TrayIndicator() override;

    // False while the desktop has no tray; then the indicator shows nothing.
    bool available() const { return shown_; }
    void update(double percent, const QString& tooltip);
    // "Refresh now" and "New Session" are offered only while there is a verified account to
    // track: without one they would do nothing. The picture says so too, from the next update.
    void set_account_verified(bool verified);
    // The service said whether the account can make calls; the picture says it from the next
    // update.
    void set_account_available(bool available) { available_ = available; }
    // For desktops without a notification service: the tray asks for the user's attention with
    // the message until end_attention() (see TraySurface::ask_attention). A tray that comes up
    // later is asked as it comes.
    void ask_attention(const QString& title, const QString& message);
    void end_attention();

    // Other entries go before the separator above "Quit".
    QMenu* menu() const { return menu_; }

  private:
    void show_icon();
    // Sends the picture and the tooltip, each only when it differs from what the tray has:
    // every refresh result and alert evaluation asks, and most change neither.
    void send_changes();

    TrayActions actions_;
    std::shared_ptr<TraySurface> surface_;
    bool shown_ = false;
    double percent_ = 0.0;
    bool verified_ = true;
    bool available_ = true;
    QString tooltip_ = QStringLiteral("Quillmere");
    std::optional<TrayIconLook> sent_look_;
    std::optional<QString> sent_tooltip_;
    std::optional<std::pair<QString, QString>> attention_;
    QMenu* menu_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* new_session_ = nullptr;
};

}  // namespace quillmere
