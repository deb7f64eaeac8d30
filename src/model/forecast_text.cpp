/*
 * Turns a measured pace and a balance into the short texts of the forecast. forecast_text() and
 * time_left_text() take the same path: missing_pace_text() first answers for a pace that is absent
 * or zero, then an empty balance and a very long time are caught, and only what remains is divided
 * out and worded by duration_text(). hours_left() gives the same quotient as a bare number.
 */
#include "model/forecast_text.h"

#include "model/money_format.h"
#include "words/wording.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace quillmere {
namespace {

constexpr int MAX_PACE_DECIMALS = 6;
// Beyond this the time left says more about the pace's noise than about the budget.
constexpr double MAX_HOURS_LEFT = 90.0 * 24.0;

// Whole minutes, shown as days and hours past two days, hours and minutes past one hour.
std::string duration_text(double hours) {
    // Rounded to minutes before splitting, so 1.999 h becomes 120 minutes and reads "2 h 0 min",
    // never "1 h 60 min".
    const long long minutes = std::llround(hours * 60.0);
    const long long days = minutes / (24LL * 60);
    const long long whole_hours = minutes / 60;
    // 47.5 h is 2850 minutes, one whole day, and stays "47 h 30 min"; 50 h is two days and reads
    // "2 d 2 h", its odd minutes dropped.
    if (days >= 2) {
        return words::fill(words::translate("Forecast", "%1 d %2 h"),
                           {std::to_string(days), std::to_string(whole_hours % 24)});
    }
    if (whole_hours >= 1) {
        return words::fill(words::translate("Forecast", "%1 h %2 min"),
                           {std::to_string(whole_hours), std::to_string(minutes % 60)});
    }
    return words::fill(words::translate("Forecast", "%1 min"), {std::to_string(minutes)});
}

// The texts without a pace, or nothing when there is one to tell.
std::optional<std::string> missing_pace_text(const Pace& measured) {
    if (const NoPace* missing = std::get_if<NoPace>(&measured)) {
        return *missing == NoPace::no_recent_data
                   ? words::translate("Forecast", "no recent data")
                   : words::translate("Forecast", "not enough data yet");
    }
    const BurnRate& rate = std::get<BurnRate>(measured);
    if (!(rate.spend_per_hour > 0)) {
        return words::fill(words::translate("Forecast", "no spend over the last %1"),
                           {duration_text(rate.hours_measured)});
    }
    return std::nullopt;
}

}  // namespace

// Two decimals, or more for a pace below a cent, so that a slow spend does not read as none.
std::string pace_text(double per_hour, std::string_view currency) {
    int decimals = 2;
    if (per_hour > 0 && per_hour < 0.01) {
        // Counts the places down to the first significant digit: 0.002 has a logarithm near -2.7,
        // floored to -3, so three decimals give "$0.002".
        decimals = std::min(MAX_PACE_DECIMALS, static_cast<int>(-std::floor(std::log10(per_hour))));
    }
    return words::fill(words::translate("Forecast", "%1/h"),
                       {format_money(per_hour, currency, decimals)});
}

std::optional<double> hours_left(const Pace& measured, double balance) {
    const BurnRate* rate = std::get_if<BurnRate>(&measured);
    if (rate == nullptr || !(rate->spend_per_hour > 0)) {
        return std::nullopt;
    }
    return balance > 0 ? balance / rate->spend_per_hour : 0.0;
}

std::string forecast_text(const Pace& measured, double balance, std::string_view currency) {
    if (auto missing = missing_pace_text(measured)) {
        return *missing;
    }
    // missing_pace_text() returned nothing, so the variant holds a BurnRate and its spend is above
    // zero; both the get and the division below rely on that.
    const BurnRate& rate = std::get<BurnRate>(measured);
    const std::string pace = pace_text(rate.spend_per_hour, currency);
    if (!(balance > 0)) {
        return words::fill(words::translate("Forecast", "nothing left at %1"), {pace});
    }
    const double left = balance / rate.spend_per_hour;
    // A balance of 10 at 0.002 an hour gives 5000 h, past the 2160 allowed. The test also keeps
    // huge quotients away from the rounding in duration_text().
    if (left > MAX_HOURS_LEFT) {
        return words::fill(words::translate("Forecast", "more than 90 days left at %1"), {pace});
    }
    return words::fill(words::translate("Forecast", "≈ %1 left at %2"),
                       {duration_text(left), pace});
}

std::string time_left_text(const Pace& measured, double balance) {
    if (auto missing = missing_pace_text(measured)) {
        return *missing;
    }
    const BurnRate& rate = std::get<BurnRate>(measured);
    if (!(balance > 0)) {
        return words::translate("Forecast", "nothing left");
    }
    const double left = balance / rate.spend_per_hour;
    if (left > MAX_HOURS_LEFT) {
        return words::translate("Forecast", "more than 90 days left");
    }
    return words::fill(words::translate("Forecast", "≈ %1 left"), {duration_text(left)});
}

}  // namespace quillmere
