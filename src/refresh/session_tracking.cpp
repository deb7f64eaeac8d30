#include "refresh/session_tracking.h"

namespace quillmere {

bool SessionTracking::hermes_ends_session(bool hermes_now, long long sessions_now) {
    // Hermes went away (it stopped, did not answer, or the watchdog was turned off), or its last
    // active session ended.
    const bool ended =
        (hermes_up_ && !hermes_now) || (hermes_now && hermes_sessions_ > 0 && sessions_now == 0);
    hermes_up_ = hermes_now;
    hermes_sessions_ = sessions_now;
    return ended;
}

bool SessionTracking::takes_baseline(bool ok, double balance) const {
    return needs_baseline_ && ok && balance > 0;
}

}  // namespace quillmere
