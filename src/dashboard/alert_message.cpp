#include "dashboard/alert_message.h"

#include "model/usage.h"

namespace quillmere {

AlertMessage alert_message(double percent) {
    if (percent >= 100.0) {
        return {QStringLiteral("🚨 BUDGET EXCEEDED"),
                QStringLiteral("You have used your entire purchased amount.")};
    }
    if (percent >= 90.0) {
        return {QStringLiteral("⚠️ High Usage Warning"),
                QStringLiteral("You are very close to your limit.")};
    }
    const std::string_view zone = ZONE_NAMES[static_cast<std::size_t>(zone_index(percent))];
    return {QStringLiteral("⚠️ Approaching limit"),
            QString::asprintf("You have used %.1f%% of your purchased amount (%s zone).", percent,
                              std::string(zone).c_str())};
}

}  // namespace quillmere
