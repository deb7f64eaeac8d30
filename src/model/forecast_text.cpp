#include "model/forecast_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillmere {
namespace {

constexpr int MAX_PACE_DECIMALS = 6;
// Beyond this the time left says more about the pace's noise than about the budget.
constexpr double MAX_HOURS_LEFT = 90.0 * 24.0;

// Two decimals, or more for a pace below a cent, so that a slow spend does not read as none.
std::string pace_text(double per_hour, std::string_view currency) {
    int decimals = 2;
    if (per_hour > 0 && per_hour < 0.01) {
        decimals = std::min(MAX_PACE_DECIMALS, static_cast<int>(-std::floor(std::log10(per_hour))));
    }
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.*f", decimals, per_hour);
    return currency_symbol(currency) + figures + "/h";
}

// Whole minutes, shown as days and hours past two days, hours and minutes past one hour.
std::string duration_text(double hours) {
    const long long minutes = std::llround(hours * 60.0);
    const long long days = minutes / (24 * 60);
    const long long whole_hours = minutes / 60;
    if (days >= 2) {
        return std::to_string(days) + " d " + std::to_string(whole_hours % 24) + " h";
    }
    if (whole_hours >= 1) {
        return std::to_string(whole_hours) + " h " + std::to_string(minutes % 60) + " min";
    }
    return std::to_string(minutes) + " min";
}

}  // namespace

std::string currency_symbol(std::string_view currency) {
    if (currency == "USD") {
        return "$";
    }
    if (currency == "CNY") {
        return "¥";
    }
    return std::string(currency) + " ";
}

std::string forecast_text(const std::optional<BurnRate>& rate, double balance,
                          std::string_view currency) {
    if (!rate) {
        return "not enough data yet";
    }
    const std::string pace = pace_text(rate->spend_per_hour, currency);
    if (!(rate->spend_per_hour > 0)) {
        return "no spend over the last " + duration_text(rate->hours_measured);
    }
    if (!(balance > 0)) {
        return "nothing left at " + pace;
    }
    const double hours_left = balance / rate->spend_per_hour;
    if (hours_left > MAX_HOURS_LEFT) {
        return "more than 90 days left at " + pace;
    }
    return "≈ " + duration_text(hours_left) + " left at " + pace;
}

}  // namespace quillmere
