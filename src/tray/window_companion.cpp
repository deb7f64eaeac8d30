#include "app/quillmere.h"

#include "dashboard/alert_message.h"
#include "dashboard/stat_box_rows.h"
#include "model/pricing.h"
#include "model/usage.h"
#include "settings/settings_store.h"
#include "tray/desktop_companion.h"
#include "tray/start_at_login_item.h"
#include "ui/browser_opener.h"

#include <QLabel>

namespace quillmere {
namespace {

constexpr std::string_view USAGE_PAGE = "https://platform.deepseek.com/usage";

}  // namespace

void Quillmere::_start_companion() {
    TrayActions actions;
    actions.raise_window = [this] {
        if (isMinimized()) {
            showNormal();
        }
        show();
        raise();
        activateWindow();
    };
    actions.refresh_now = [this] { refresh_balance(false); };
    actions.new_session = [this] { new_session(); };
    actions.open_usage_page = [this] {
        seams_.browser->open(QString::fromLatin1(USAGE_PAGE.data(), USAGE_PAGE.size()));
    };
    actions.open_history = [this] { companion_->show_history(this); };
    actions.quit = [this] { close(); };
    companion_ =
        std::make_unique<DesktopCompanion>(std::move(actions), seams_.notifier,
                                           seams_.store->directory() / HISTORY_FILE, seams_.clock);
    add_start_at_login_item(companion_->tray()->menu(), AutostartEntry::for_running_program());
    QLabel* live_balance = stat_boxes.at(std::string(LIVE_BALANCE.title)).first;
    companion_->watch_live_balance(live_balance->parentWidget());
}

void Quillmere::_tell_companion_result(double balance, const std::string& currency) {
    // update_dashboard_ui has just measured the percent for this result.
    const auto calibration = _calibrated(settings);
    const double bought =
        calibration ? calibration->anchor : _num(settings, "spend_allocation", 20.0);
    companion_->result_applied(balance, currency, _last_percent, bought);
    const QString forecast = companion_->forecast();
    QLabel* live_balance = stat_boxes.at(std::string(LIVE_BALANCE.title)).first;
    live_balance->parentWidget()->setToolTip(forecast);
}

void Quillmere::_tell_companion_alert() {
    const AlertMessage message = alert_message(usage(settings).percent);
    companion_->alert_evaluated(alert_active, _alert_shown, message.title, message.text);
}

}  // namespace quillmere
