#include "app/quillmere.h"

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

// What the window has stored and shows; a raw result never reaches the companion.
ShownFigures shown_figures(const SettingsMap& settings, bool configured) {
    const auto calibration = _calibrated(settings);
    ShownFigures figures;
    figures.configured = configured;
    figures.balance = _num(settings, "current_balance", 0.0);
    figures.currency = text_setting(settings, "currency", "USD");
    figures.percent = usage(settings).percent;
    figures.bought = calibration ? calibration->anchor : _num(settings, "spend_allocation", 20.0);
    return figures;
}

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
    actions.new_session = [this] {
        // Only an account that is set up has a session to start.
        if (is_verified) {
            new_session();
        }
    };
    actions.open_usage_page = [this] {
        seams_.browser->open(QString::fromLatin1(USAGE_PAGE.data(), USAGE_PAGE.size()));
    };
    actions.open_history = [this] { companion_->show_history(this); };
    actions.quit = [this] { close(); };
    companion_ = std::make_unique<DesktopCompanion>(
        std::move(actions), seams_.notifier, seams_.tray, seams_.store->directory() / HISTORY_FILE,
        seams_.clock, shown_figures(settings, is_verified), seams_.store->writer());
    add_start_at_login_item(companion_->tray()->menu(), AutostartEntry::for_running_program());
    QLabel* live_balance = stat_boxes.at(std::string(LIVE_BALANCE.title)).first;
    companion_->watch_live_balance(live_balance->parentWidget());
}

void Quillmere::_tell_companion_result(bool balance_stored) {
    companion_->result_applied(shown_figures(settings, is_verified), balance_stored);
    QLabel* live_balance = stat_boxes.at(std::string(LIVE_BALANCE.title)).first;
    live_balance->parentWidget()->setToolTip(companion_->forecast());
}

void Quillmere::_tell_companion_failure() {
    companion_->refresh_failed(shown_figures(settings, is_verified));
}

void Quillmere::_tell_companion_alert() {
    companion_->alert_evaluated(alert_active, _alert_shown, shown_figures(settings, is_verified));
}

}  // namespace quillmere
