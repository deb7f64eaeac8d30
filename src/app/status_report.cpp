/*
 * Turns settings, history readings and a given `now` into a text line and a JSON object that agree
 * with each other. Without a user name the report stops early with a fixed "unset" object.
 * Otherwise the readings give the pace, and the age of the balance is worked out separately; both
 * feed the line and the tooltip. Nothing here reads a file or the clock, so the same arguments
 * give the same figures within one language and time zone.
 */
#include "app/status_report.h"

#include "model/burn_rate.h"
#include "model/forecast_text.h"
#include "model/money_format.h"
#include "model/pricing.h"
#include "model/usage.h"
#include "tray/figure_age.h"
#include "tray/tray_tooltip.h"
#include "words/wording.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace quillmere {
namespace {

using Clock = std::chrono::system_clock;

// `text` is marked where it is written, for the translation tools.
std::string translated(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

std::string dump(const nlohmann::ordered_json& object) {
    // Indent -1 keeps the object on one line, `false` leaves non-ASCII characters unescaped, and
    // `replace` substitutes invalid UTF-8 where the default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string unset_json() {
    nlohmann::ordered_json object;
    object["text"] = translated("Status", QT_TRANSLATE_NOOP("Status", "not set up"));
    object["tooltip"] = translated("Tray", QT_TRANSLATE_NOOP("Tray", "Quillmere — not set up yet"));
    object["class"] = nlohmann::ordered_json::array({"unset"});
    object["percentage"] = 0;
    return dump(object);
}

// When the balance shown was last read: the history's last reading when it is of that balance,
// or later still when the file says a reading of the same balance came after it.
std::optional<Clock::time_point> read_at(const std::vector<HistoryEntry>& tail,
                                         std::optional<Clock::time_point> file_time, double balance,
                                         const std::string& currency, Clock::time_point now) {
    // The file time says only that some reading happened, so it counts only if the last entry
    // matches the stored currency and exact balance.
    if (tail.empty() || tail.back().currency != currency || tail.back().balance != balance) {
        return std::nullopt;
    }
    Clock::time_point at = tail.back().at;
    // With a last entry at 14:05 and a file time of 14:16, the result at 14:20 is 14:16; a file
    // time after `now` is ignored and 14:05 stands.
    if (file_time && *file_time > at && *file_time <= now) {
        at = *file_time;
    }
    return at;
}

std::string zone_class(double percent) {
    std::string name(ZONE_NAMES[static_cast<std::size_t>(zone_index(percent))]);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

StatusReport status_report(const Settings& settings, const std::vector<HistoryEntry>& tail,
                           std::optional<Clock::time_point> file_time, Clock::time_point now) {
    StatusReport report;
    // Every save that sets an account up stores its user name; the token lives in the password
    // store, which a status bar must not wake.
    report.set_up = !settings.username().empty();
    if (!report.set_up) {
        report.json = unset_json();
        return report;
    }

    const std::string currency = settings.currency();
    const double balance = settings.current_balance();
    const double percent = usage(settings).percent;
    const auto calibration = _calibrated(settings);
    // The calibration's anchor, when there is one, takes the place of the allocation from the
    // settings as the "of" amount.
    const double bought = calibration ? calibration->anchor : settings.spend_allocation();

    std::vector<BalanceReading> readings;
    for (const HistoryEntry& entry : tail) {
        // Amounts in another currency cannot be compared with these, so they would distort the
        // pace; the order of the rest is kept.
        if (entry.currency == currency) {
            readings.push_back({entry.at, entry.balance, entry.new_account});
        }
    }
    const Pace pace = burn_rate(readings, now);
    const auto last_read = read_at(tail, file_time, balance, currency, now);
    const std::string age = last_read ? QCoreApplication::translate("Tray", "updated %1")
                                            .arg(figure_age(*last_read, now))
                                            .toStdString()
                                      : std::string();

    char used[64];
    std::snprintf(used, sizeof used, "%.1f", percent);
    report.line =
        words::fill(translated("Status", QT_TRANSLATE_NOOP("Status", "%1 left of %2")),
                    {format_money(balance, currency), format_money(bought, currency)}) +
        " · " +
        words::fill(translated("Status", QT_TRANSLATE_NOOP("Status", "%1 % used")), {used}) +
        " · " + time_left_text(pace, balance);
    if (!age.empty()) {
        report.line += " · " + age;
    }

    nlohmann::ordered_json classes = nlohmann::ordered_json::array({zone_class(percent)});
    // An unknown reading time counts as stale, while an age of exactly STALE_AFTER does not.
    if (!last_read || now - *last_read > STALE_AFTER) {
        classes.push_back("stale");
    }
    nlohmann::ordered_json object;
    object["text"] = format_money(balance, currency);
    object["tooltip"] = tray_tooltip(balance, bought, percent, currency,
                                     forecast_text(pace, balance, currency), age);
    object["class"] = std::move(classes);
    // Rounded down, so 99.9 gives 99 and 100 appears only once everything is used; the clamp holds
    // an overspent 120 at 100 and a negative share at 0.
    object["percentage"] = static_cast<int>(std::clamp(std::floor(percent), 0.0, 100.0));
    report.json = dump(object);
    return report;
}

}  // namespace quillmere
