#pragma once

#include "settings/settings.h"
#include "ui/timer_slot.h"

#include <QObject>

#include <memory>

namespace quillmere {

class DashboardPanel;
class UiTimers;
class WallClock;

// The budget alert: at or above the threshold the dashboard shows its banner and the header's
// dot flashes, until the percent falls again; a dismissal hides the banner for 60 s.
class BudgetAlert : public QObject {
    Q_OBJECT
  public:
    // `settings` and `panel` must outlive the alert.
    BudgetAlert(const Settings& settings, DashboardPanel& panel,
                const std::shared_ptr<UiTimers>& timers, std::shared_ptr<WallClock> clock,
                QObject* parent = nullptr);

    // The re-check comes 60 s after the last dismissal by construction, so it ends the hold
    // whatever the wall clock says.
    void evaluate(bool from_recheck);
    void dismiss();
    void cancel_timers();

    bool active() const { return active_; }
    bool shown() const { return shown_; }
    double dismissed_at() const { return dismissed_at_; }
    const TimerSlot& flash_after() const { return flash_after_; }
    const TimerSlot& recheck_after() const { return recheck_after_; }

  signals:
    // The percent is below the threshold: the alert is over.
    void cleared();
    // The percent is at or above the threshold.
    void reached();
    // The banner came into the dashboard; the window may need to grow for it.
    void banner_shown();
    void dot_flashed(bool on);
    // An evaluation made by the re-check after a dismissal.
    void rechecked();

  private:
    double now_seconds() const;
    void schedule_recheck();
    void start_flash();
    void stop_flash();
    void flash_dot(bool on);

    const Settings& settings_;
    DashboardPanel& panel_;
    std::shared_ptr<WallClock> clock_;
    bool active_ = false;
    bool shown_ = false;
    double dismissed_at_ = 0.0;
    TimerSlot flash_after_;
    TimerSlot recheck_after_;
};

}  // namespace quillmere
