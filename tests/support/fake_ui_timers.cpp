/*
 * Keeps callbacks in a map with their due times on a simulated clock. Scheduling only stores an
 * entry; callbacks run inside advance, on its caller's stack. A wall clock given at construction
 * is moved by the same steps, before each callback runs.
 */
#include "support/fake_ui_timers.h"

#include "support/fake_wall_clock.h"

#include <utility>

namespace quillmere::testing {

UiTimers::Handle FakeUiTimers::schedule(int delay_ms, std::function<void()> callback) {
    const Handle handle = next_handle_++;
    pending_.emplace(handle, Entry{now_ms_ + delay_ms, delay_ms, std::move(callback)});
    return handle;
}

void FakeUiTimers::cancel(Handle handle) {
    pending_.erase(handle);
}

void FakeUiTimers::advance(std::int64_t ms) {
    const std::int64_t target = now_ms_ + ms;
    for (;;) {
        // Handles grow with scheduling order, so the first minimum is also the earliest scheduled.
        auto next = pending_.end();
        // Scans afresh each round, as the last callback may have added or removed timers. From 0,
        // with timers due at 10 and 30, advance(20) runs the first at 10 and stops at 20.
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->second.due_ms <= target &&
                (next == pending_.end() || it->second.due_ms < next->second.due_ms)) {
                next = it;
            }
        }
        if (next == pending_.end()) {
            break;
        }
        if (clock_ != nullptr) {
            clock_->advance_ms(next->second.due_ms - now_ms_);
        }
        now_ms_ = next->second.due_ms;
        // Taken out and erased before the call, so the callback finds its own handle no longer
        // pending and may change the map.
        auto callback = std::move(next->second.callback);
        pending_.erase(next);
        callback();
    }
    // A callback may have advanced time itself (as a box's event loop would); time never goes
    // back.
    if (now_ms_ < target) {
        if (clock_ != nullptr) {
            clock_->advance_ms(target - now_ms_);
        }
        now_ms_ = target;
    }
}

std::optional<int> FakeUiTimers::delay_of(Handle handle) const {
    const auto it = pending_.find(handle);
    if (it == pending_.end()) {
        return std::nullopt;
    }
    return it->second.delay_ms;
}

std::optional<std::int64_t> FakeUiTimers::remaining_ms(Handle handle) const {
    const auto it = pending_.find(handle);
    if (it == pending_.end()) {
        return std::nullopt;
    }
    return it->second.due_ms - now_ms_;
}

}  // namespace quillmere::testing
