#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace quillmere {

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
class TrayIndicator : public QObject {
    Q_OBJECT
  public:
    explicit TrayIndicator(TrayActions actions, QObject* parent = nullptr);
    ~TrayIndicator() override;

    // False where the desktop has no tray; then the indicator shows nothing.
    bool available() const;
    void update(double percent, const QString& tooltip);
    // The tray's own balloon, for desktops without a notification service.
    void show_message(const QString& title, const QString& message);

    QMenu* menu() const { return menu_; }

  private:
    void show_icon();

    TrayActions actions_;
    double percent_ = 0.0;
    QString tooltip_ = QStringLiteral("Quillmere");
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace quillmere
