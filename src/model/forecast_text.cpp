#include "model/forecast_text.h"

#include <cmath>
#include <cstdio>

namespace quillmere {
namespace {

std::string money(double amount, std::string_view currency) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.2f", amount);
    return currency_symbol(currency) + figures;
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
    const std::string pace = money(rate->spend_per_hour, currency) + "/h";
    if (!(rate->spend_per_hour > 0)) {
        return "no spend over the last " + duration_text(rate->hours_measured);
    }
    if (!(balance > 0)) {
        return "nothing left at " + pace;
    }
    return "≈ " + duration_text(balance / rate->spend_per_hour) + " left at " + pace;
}

}  // namespace quillmere
