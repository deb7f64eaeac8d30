/*
 * Builds the tray's hover text by appending lines to a translated first line; parts and age are
 * left out when empty, while the forecast always takes a line.
 */
#include "tray/tray_tooltip.h"

#include "model/money_format.h"
#include "words/wording.h"

#include <cstdio>

namespace quillmere {

std::string tray_tooltip(double balance, double bought, double percent, std::string_view currency,
                         std::string_view forecast, std::string_view age, std::string_view parts,
                         std::span<const std::string> notices) {
    char used[64];
    // One decimal, rounded, where the ring's number is rounded down: 99.96 reads "100.0" here and
    // 99 there. The size limit cuts an overlong number instead of writing past the buffer.
    std::snprintf(used, sizeof used, "%.1f", percent);
    std::string text =
        words::fill(words::translate("Tray", "Quillmere — %1 left of %2 (%3 % used)"),
                    {format_money(balance, currency), format_money(bought, currency), used});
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
