#include "tray/tray_tooltip.h"

#include "model/forecast_text.h"

#include <cstdio>

namespace quillmere {

std::string tray_tooltip(double balance, double bought, double percent, std::string_view currency,
                         std::string_view forecast, std::string_view age) {
    const std::string symbol = currency_symbol(currency);
    char figures[160];
    std::snprintf(figures, sizeof figures, "%.2f left of %s%.2f (%.1f %% used)", balance,
                  symbol.c_str(), bought, percent);
    std::string text = "Quillmere — " + symbol + figures + "\n" + std::string(forecast);
    if (!age.empty()) {
        text.append("\n").append(age);
    }
    return text;
}

}  // namespace quillmere
