/*
 * Compares the usage percent with the threshold and drives the banner and the flashing dot from
 * the result. evaluate() ends the alert below the threshold; otherwise it shows the banner, unless
 * a recent dismissal still holds it back. dismiss() starts that hold and arms a re-check, which
 * calls evaluate() again. active_ lets the dot go on flashing, while shown_ keeps further readings
 * from restarting the flash.
 */
#include "dashboard/budget_alert.h"

#include "dashboard/dashboard_panel.h"
#include "model/alert_message.h"
#include "model/usage.h"
#include "ui/wall_clock.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace quillmere {
namespace {

constexpr double DISMISS_HOLD_SECONDS = 60.0;
constexpr int RECHECK_DELAY_MS = 60000;
constexpr int FLASH_STEP_MS = 900;

}  // namespace

BudgetAlert::BudgetAlert(const Settings& settings, DashboardPanel& panel,
                         const std::shared_ptr<UiTimers>& timers, std::shared_ptr<WallClock> clock,
                         QObject* parent)
    : QObject(parent),
      settings_(settings),
      panel_(panel),
      clock_(std::move(clock)),
      flash_after_(timers),
      recheck_after_(timers) {}

void BudgetAlert::evaluate(bool from_recheck) {
    const double percent = usage(settings_).percent;
    // The threshold loses its fraction: a setting of 80.9 counts as 80, so a usage of 80.5 already
    // raises the alert.
    const double threshold = std::trunc(settings_.alert_threshold());

    if (percent < threshold) {
        active_ = false;
        shown_ = false;
        panel_.hide_alert_banner();
        stop_flash();
        emit cleared();
        return;
    }

    active_ = true;
    const AlertMessage message = alert_message(percent);
    panel_.set_alert_message(QString::fromStdString(message.title),
                             QString::fromStdString(message.text));
    emit reached();
    if (shown_) {
        return;
    }
    // dismissed_at_ starts at 0, so with a present-day clock the first alert is not held. 30 s
    // after a dismissal, 30 > 60 fails and the banner waits for the re-check.
    if (from_recheck || now_seconds() - dismissed_at_ > DISMISS_HOLD_SECONDS) {
        shown_ = true;
        panel_.show_alert_banner();
        emit banner_shown();
        start_flash();
    } else {
        schedule_recheck();
    }
}

void BudgetAlert::dismiss() {
    shown_ = false;
    panel_.hide_alert_banner();
    dismissed_at_ = now_seconds();
    stop_flash();
    schedule_recheck();
}

void BudgetAlert::cancel_timers() {
    flash_after_.cancel();
    recheck_after_.cancel();
}

double BudgetAlert::now_seconds() const {
    const auto since_epoch = clock_->now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

void BudgetAlert::schedule_recheck() {
    recheck_after_.arm(RECHECK_DELAY_MS, [this] {
        evaluate(true);
        emit rechecked();
    });
}

void BudgetAlert::start_flash() {
    stop_flash();
    flash_dot(true);
}

// Each step arms the next with the opposite state, so the dot changes every 900 ms until active_
// is false or the slot is cancelled.
void BudgetAlert::flash_dot(bool on) {
    if (!active_) {
        emit dot_flashed(false);
        flash_after_.cancel();
        return;
    }
    emit dot_flashed(on);
    flash_after_.arm(FLASH_STEP_MS, [this, on] { flash_dot(!on); });
}

void BudgetAlert::stop_flash() {
    flash_after_.cancel();
    emit dot_flashed(false);
}

}  // namespace quillmere
