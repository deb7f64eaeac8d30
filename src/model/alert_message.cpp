/*
 * Picks the alert's headline and text by comparing the usage percent with fixed limits from the
 * highest down.
 */
#include "model/alert_message.h"

#include "model/fixed_decimals.h"
#include "model/usage.h"
#include "words/wording.h"

namespace quillmere {

AlertMessage alert_message(double percent) {
    // The limits test the unrounded percent, so 89.97 stays in the last case although its text,
    // with one decimal, reads 90.0%.
    if (percent >= 100.0) {
        return {words::translate("Alert", "🚨 BUDGET EXCEEDED"),
                words::translate("Alert", "You have used your entire purchased amount.")};
    }
    if (percent >= 90.0) {
        return {words::translate("Alert", "⚠️ High Usage Warning"),
                words::translate("Alert", "You are very close to your limit.")};
    }
    const std::string zone(ZONE_NAMES[static_cast<std::size_t>(zone_index(percent))]);
    return {words::translate("Alert", "⚠️ Approaching limit"),
            words::fill(
                words::translate("Alert", "You have used %1% of your purchased amount (%2 zone)."),
                {fixed_decimals(percent, 1), words::translate("Dashboard", zone.c_str())})};
}

}  // namespace quillmere
