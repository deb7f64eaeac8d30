#include "tray/crossing_notices.h"

namespace quillmere {

void CrossingNotices::alert_evaluated(bool alert_active, bool alert_shown, double percent) {
    const bool used_up = percent >= 100.0;
    untold_ = false;
    if (!alert_active) {
        alert_told_ = false;
    }
    if (!used_up) {
        used_up_told_ = false;
    }
    if (!alert_active) {
        return;
    }
    if (alert_shown && !alert_told_) {
        alert_told_ = true;
        untold_ = true;
    }
    if (used_up && !used_up_told_) {
        // The wording of the notice that goes out now is the used-up one: told for both.
        used_up_told_ = true;
        untold_ = true;
    }
}

bool CrossingNotices::balance_read() {
    const bool due = untold_;
    untold_ = false;
    return due;
}

}  // namespace quillmere
