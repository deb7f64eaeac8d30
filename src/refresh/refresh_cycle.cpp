#include "app/quillmere.h"

#include "net/service_client.h"
#include "refresh/refresh_workers.h"
#include "ui/emoji_text.h"
#include "ui/message_boxes.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"
#include "words/wording.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

namespace quillmere {
namespace {

constexpr int DRAIN_PERIOD_MS = 100;
constexpr int AUTO_REFRESH_MS = 30000;

QString refreshing_text() {
    return QCoreApplication::translate("Dashboard", "Refreshing...");
}
QString refresh_text() {
    return QCoreApplication::translate("Dashboard", "🔄 Refresh Live Balance");
}

FetchResult network_error_result(bool silent) {
    return {
        false, words::translate("Service", NETWORK_ERROR_MESSAGE.data()), 0.0, "USD", silent, false,
        0};
}

// The worker's whole life: both calls, then exactly one result on the queue, whatever happens.
// It owns everything it reads; the window may be gone by the time it posts.
void run_refresh_worker(ServiceClient& service, FetchQueue& queue, const std::string& token,
                        const std::string& hermes_url, bool silent) noexcept {
    FetchResult result;
    try {
        const BalanceResult balance = service.fetch_balance(token);
        const HermesStatus hermes = service.hermes_probe(hermes_url);
        result.ok = balance.ok;
        result.msg = balance.message;
        result.balance = balance.balance;
        result.currency = balance.currency;
        result.silent = silent;
        result.hermes_now = hermes.up;
        result.sessions_now = hermes.active_sessions;
    } catch (...) {
        result = network_error_result(silent);
    }
    queue.put(std::move(result));
}

}  // namespace

void Quillmere::refresh_balance(bool silent) {
    // Once closing has begun no worker is started: its result would never be applied.
    if (refreshing || !is_verified || !_running) {
        return;
    }
    refreshing = true;
    refresh_btn->setText(refreshing_text());
    refresh_btn->setEnabled(false);
    // Copies: the worker reads nothing of the window.
    auto job = [service = seams_.service, queue = _fetch_q, api_token = token(),
                hermes_url = text_setting(settings, "hermes_url"),
                silent] { run_refresh_worker(*service, *queue, api_token, hermes_url, silent); };
    try {
        seams_.workers->start(std::move(job));
    } catch (const std::system_error&) {
        // No thread to be had: the request fails like a network failure, so that the drain
        // still brings the button back.
        _fetch_q->put(network_error_result(silent));
    }
}

void Quillmere::_arm_drain() {
    _poll_after.arm(DRAIN_PERIOD_MS, [this] { _poll_fetch_q(); });
}

void Quillmere::_poll_fetch_q() {
    // A box opened by _on_fetch runs the event loop, and the window may begin closing meanwhile:
    // then nothing more is applied and the drain stays disarmed.
    while (_running) {
        auto result = _fetch_q->take();
        if (!result) {
            break;
        }
        _on_fetch(result->ok, result->msg, result->balance, result->currency, result->silent,
                  result->hermes_now, result->sessions_now);
    }
    if (_running) {
        _arm_drain();
    }
}

void Quillmere::_on_fetch(bool ok, const std::string& msg, double balance,
                          const std::string& currency, bool silent, bool hermes_now,
                          long long sessions_now) {
    refreshing = false;
    refresh_btn->setText(refresh_text());
    refresh_btn->setEnabled(true);

    if (!ok) {
        set_status(QCoreApplication::translate("Header", "Offline"), ocean::alert_red);
        _tell_companion_failure();
        if (!silent) {
            seams_.boxes->error(QCoreApplication::translate("Boxes", "Error"), qstr(msg));
        }
        // Closing may have begun while the box was open; what it saved stays as it is.
        if (!_running) {
            return;
        }
    } else {
        if (balance > 0) {
            settings["current_balance"] = balance;
            settings["currency"] = currency;
            if (currency_label != nullptr) {
                currency_label->setText(qstr(currency));
            }
            save_settings();
        } else if (!silent) {
            seams_.boxes->warning(QCoreApplication::translate("Boxes", "Balance"), qstr(msg));
            if (!_running) {
                return;
            }
        }
        is_verified = true;
        update_header_status();
        update_dashboard_ui();
        check_alert();
        _tell_companion_result(balance > 0);
    }

    _hermes_rules(hermes_now, sessions_now);
    _baseline_rule(ok, balance);
    _schedule_auto_refresh();
}

void Quillmere::_schedule_auto_refresh() {
    _auto_after.cancel();
    // No timer is armed once closing has begun (a box opened on the way may have let it begin).
    if (is_verified && _view == "dash" && _running) {
        _auto_after.arm(AUTO_REFRESH_MS, [this] { refresh_balance(false); });
    }
}

void Quillmere::_hermes_rules(bool hermes_now, long long sessions_now) {
    if (_hermes_up && !hermes_now) {
        // Hermes went away: it stopped, did not answer, or the watchdog was turned off.
        _reset_session();
    } else if (hermes_now && _hermes_sessions > 0 && sessions_now == 0) {
        // Its last active session ended.
        _reset_session();
    }
    _hermes_up = hermes_now;
    _hermes_sessions = sessions_now;
    // Saved with the next save; the count is never read back.
    settings["hermes_sessions"] = sessions_now;
}

void Quillmere::_baseline_rule(bool ok, double balance) {
    if (!_needs_baseline || !ok || !(balance > 0)) {
        return;
    }
    settings["starting_balance"] = balance;
    settings["session_started"] = true;
    _needs_baseline = false;
    save_settings();
    update_dashboard_ui();
}

void Quillmere::_reset_session() {
    settings["starting_balance"] = std::max(_num(settings, "current_balance", 0.0), 0.0);
    settings["session_started"] = true;
    _needs_baseline = false;
    save_settings();
    update_dashboard_ui();
}

void Quillmere::new_session() {
    _reset_session();
}

}  // namespace quillmere
