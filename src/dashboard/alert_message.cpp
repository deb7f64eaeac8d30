/*
 * Picks the banner's wording from the usage percent, testing the highest bound first: 100 gives
 * the exceeded text, 95 the high-usage one, and anything below 90 the general one with its zone.
 */
#include "dashboard/alert_message.h"

#include "model/usage.h"

#include <QCoreApplication>

namespace quillmere {

AlertMessage alert_message(double percent) {
    if (percent >= 100.0) {
        return {
            QCoreApplication::translate("Alert", "🚨 BUDGET EXCEEDED"),
            QCoreApplication::translate("Alert", "You have used your entire purchased amount.")};
    }
    if (percent >= 90.0) {
        return {QCoreApplication::translate("Alert", "⚠️ High Usage Warning"),
                QCoreApplication::translate("Alert", "You are very close to your limit.")};
    }
    const std::string_view zone = ZONE_NAMES[static_cast<std::size_t>(zone_index(percent))];
    // The percent is rounded for display only, so 89.96 still takes this branch but reads 90.0.
    // The zone name is copied into a std::string because translate needs a terminated C string.
    return {QCoreApplication::translate("Alert", "⚠️ Approaching limit"),
            QCoreApplication::translate("Alert",
                                        "You have used %1% of your purchased amount (%2 zone).")
                .arg(QString::asprintf("%.1f", percent),
                     QCoreApplication::translate("Dashboard", std::string(zone).c_str()))};
}

}  // namespace quillmere
