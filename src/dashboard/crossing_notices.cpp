/*
 * Keeps one flag for each notice: it is set when the notice falls due and cleared when its
 * condition ends, so repeated calls return true once per crossing.
 */
#include "dashboard/crossing_notices.h"

namespace quillmere {

bool CrossingNotices::alert_evaluated(bool alert_active, bool alert_shown) {
    if (!alert_active) {
        alert_told_ = false;
        return false;
    }
    // A banner held back leaves the flag unset, so the notice comes when the banner does show.
    if (!alert_shown || alert_told_) {
        return false;
    }
    alert_told_ = true;
    return true;
}

bool CrossingNotices::balance_read(double balance) {
    // Written as a negation so that a NaN balance counts as not empty.
    if (!(balance <= 0)) {
        empty_told_ = false;
        return false;
    }
    if (empty_told_) {
        return false;
    }
    empty_told_ = true;
    return true;
}

}  // namespace quillmere
