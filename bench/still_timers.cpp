#include "still_timers.h"

#include <utility>

namespace quillmere {
namespace {

constexpr int HELD_FROM_MS = 700;
// Held timers' handles, apart from those of the running timers, which count up from 1.
constexpr UiTimers::Handle HELD = UiTimers::Handle{1} << 63;

}  // namespace

StillTimers::StillTimers(std::shared_ptr<UiTimers> running)
    : running_(std::move(running)), next_held_(HELD) {}

UiTimers::Handle StillTimers::schedule(int delay_ms, std::function<void()> callback) {
    if (delay_ms >= HELD_FROM_MS) {
        return next_held_++;
    }
    return running_->schedule(delay_ms, std::move(callback));
}

void StillTimers::cancel(Handle handle) {
    if ((handle & HELD) == 0) {
        running_->cancel(handle);
    }
}

}  // namespace quillmere
