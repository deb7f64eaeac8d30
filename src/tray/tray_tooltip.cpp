#include "tray/tray_tooltip.h"

#include "model/forecast_text.h"
#include "words/wording.h"

#include <cstdio>

namespace quillmere {

std::string tray_tooltip(double balance, double bought, double percent, std::string_view currency,
                         std::string_view forecast, std::string_view age, std::string_view parts,
                         std::span<const std::string> notices) {
    const std::string symbol = currency_symbol(currency);
    char left[64];
    char of[64];
    char used[64];
    std::snprintf(left, sizeof left, "%.2f", balance);
    std::snprintf(of, sizeof of, "%.2f", bought);
    std::snprintf(used, sizeof used, "%.1f", percent);
    std::string text =
        words::fill(words::translate("Tray", "Quillmere — %1 left of %2 (%3 % used)"),
                    {symbol + left, symbol + of, used});
    if (!parts.empty()) {
        text.append("\n").append(parts);
    }
    text.append("\n").append(forecast);
    if (!age.empty()) {
        text.append("\n").append(age);
    }
    for (const std::string& notice : notices) {
        text.append("\n").append(notice);
    }
    return text;
}

}  // namespace quillmere
