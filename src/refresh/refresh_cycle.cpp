#include "app/quillmere.h"

namespace quillmere {

namespace {
constexpr int DRAIN_PERIOD_MS = 100;
}  // namespace

// The background refresh lands with the refresh cycle; until then no refresh is started.
void Quillmere::refresh_balance(bool /*silent*/) {}

void Quillmere::_schedule_auto_refresh() {
    _auto_after.cancel();
}

void Quillmere::_poll_fetch_q() {
    if (!_running) {
        return;
    }
    _poll_after.arm(DRAIN_PERIOD_MS, [this] { _poll_fetch_q(); });
}

}  // namespace quillmere
