#pragma once

#include "dashboard/crossing_notices.h"
#include "history/spend_history.h"
#include "model/burn_rate.h"
#include "tray/tray_indicator.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace quillmere {

class DesktopNotifier;
class HistoryWindow;
class WallClock;

// What the window shows beyond itself: the tray indicator, the desktop notifications at the
// budget line, the run-out forecast and the balance history. It only listens to the window's
// results and alert evaluations and never changes the window's own state.
class DesktopCompanion : public QObject {
    Q_OBJECT
  public:
    // `notifier` may be null: the desktop's notification service is used, then the tray's
    // balloon. The history file is read on the first result or when the history is opened, so
    // that the start does not wait for it.
    DesktopCompanion(TrayActions actions, std::shared_ptr<DesktopNotifier> notifier,
                     std::filesystem::path history_file, std::shared_ptr<WallClock> clock,
                     QObject* parent = nullptr);
    ~DesktopCompanion() override;

    // After each successful refresh result has been applied; `bought` is the amount the usage
    // percent counts against.
    void result_applied(double balance, const std::string& currency, double percent, double bought);
    // After each evaluation of the budget alert, with its banner's wording.
    void alert_evaluated(bool alert_active, bool alert_shown, const QString& title,
                         const QString& message);

    // "≈ 3 h 20 min left at $1.35/h", or "not enough data yet".
    QString forecast() const;
    // Opens the history window beside `window`, which owns it.
    void show_history(QWidget* window);

    // Gives `widget` (the Live Balance box) the forecast as its tooltip and opens the history
    // window on a double click of it.
    void watch_live_balance(QWidget* widget);

    TrayIndicator* tray() const { return tray_.get(); }
    const SpendHistory& history();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void open_history_file();
    void notify(const QString& title, const QString& message);

    std::unique_ptr<TrayIndicator> tray_;
    std::shared_ptr<DesktopNotifier> notifier_;
    std::shared_ptr<WallClock> clock_;
    SpendHistory history_;
    bool history_open_ = false;
    std::vector<BalanceReading> readings_;
    std::string currency_ = "USD";
    double balance_ = 0.0;
    CrossingNotices notices_;
    QPointer<HistoryWindow> history_window_;
    QWidget* double_click_target_ = nullptr;
};

}  // namespace quillmere
