#include "app/quillmere.h"

#include "dashboard/alert_message.h"
#include "dashboard/window_fit.h"
#include "model/usage.h"
#include "ui/emoji_text.h"
#include "ui/ocean.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>

#include <cmath>

namespace quillmere {
namespace {

constexpr double DISMISS_HOLD_SECONDS = 60.0;
constexpr int RECHECK_DELAY_MS = 60000;
constexpr int FLASH_STEP_MS = 900;
constexpr int ALERT_ROW = 7;

}  // namespace

void Quillmere::check_alert() {
    _evaluate_alert(false);
    _tell_companion_alert();
}

void Quillmere::_evaluate_alert(bool from_recheck) {
    const double percent = usage(settings).percent;
    const double threshold = std::trunc(_num(settings, "alert_threshold", 80.0));

    if (percent < threshold) {
        alert_active = false;
        _alert_shown = false;
        dash_grid->removeWidget(alert_slot);
        alert_slot->hide();
        _stop_flash();
        // A failed refresh says more than the alert does.
        if (status_text->text() != QCoreApplication::translate("Header", "Offline")) {
            set_status(QCoreApplication::translate("Header", "Active"), ocean::success_green);
        }
        return;
    }

    alert_active = true;
    const AlertMessage message = alert_message(percent);
    alert_text->set_text(message.title);
    alert_sub->setText(message.text);
    set_status(QCoreApplication::translate("Header", "Warning"), ocean::alert_red);
    if (_alert_shown) {
        return;
    }
    if (from_recheck || now_seconds() - alert_dismissed_at > DISMISS_HOLD_SECONDS) {
        _alert_shown = true;
        dash_grid->addWidget(alert_slot, ALERT_ROW, 0, 1, dash_grid->columnCount());
        alert_slot->show();
        _fit_window();
        _start_flash();
    } else {
        _schedule_recheck();
    }
}

void Quillmere::dismiss_alert() {
    _alert_shown = false;
    dash_grid->removeWidget(alert_slot);
    alert_slot->hide();
    alert_dismissed_at = now_seconds();
    _stop_flash();
    _schedule_recheck();
}

void Quillmere::_schedule_recheck() {
    _recheck_after.arm(RECHECK_DELAY_MS, [this] {
        _evaluate_alert(true);
        _tell_companion_alert();
    });
}

void Quillmere::_fit_window() {
    // Settling the layout may already raise the window's minimum height to fit the banner; the
    // fit is measured against the size the window had before.
    const QSize before = size();
    // The banner's height counts only once the pending layout requests are through.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    // Wrapped labels need more height on a narrower window; the fitted width is the one to ask.
    const int need =
        hasHeightForWidth() ? heightForWidth(FITTED_WINDOW_WIDTH) : sizeHint().height();
    if (const auto fitted = fitted_window_size(before, need)) {
        resize(*fitted);
    }
}

void Quillmere::_start_flash() {
    _stop_flash();
    _flash_dot(true);
}

void Quillmere::_flash_dot(bool on) {
    if (!alert_active) {
        alert_dot->set_text(QString());
        _flash_after.cancel();
        return;
    }
    alert_dot->set_text(on ? QStringLiteral("🔴") : QString());
    _flash_after.arm(FLASH_STEP_MS, [this, on] { _flash_dot(!on); });
}

void Quillmere::_stop_flash() {
    _flash_after.cancel();
    alert_dot->set_text(QString());
}

}  // namespace quillmere
