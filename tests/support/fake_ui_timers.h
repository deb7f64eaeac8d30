#pragma once

#include "ui/ui_timers.h"

#include <cstdint>
#include <map>
#include <optional>

namespace quillmere::testing {

class FakeWallClock;

// UI timers whose time moves only when the test advances it. Callbacks run in order of their
// due time (then of scheduling), and may schedule or cancel others.
class FakeUiTimers : public UiTimers {
  public:
    explicit FakeUiTimers(FakeWallClock* clock = nullptr) : clock_(clock) {}

    Handle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

    // Moves time forward by ms, running every callback that falls due on the way; the wall clock
    // given at construction moves along. A callback may call advance itself.
    void advance(std::int64_t ms);

    std::int64_t now_ms() const { return now_ms_; }
    bool is_pending(Handle handle) const { return pending_.count(handle) != 0; }
    std::size_t pending_count() const { return pending_.size(); }
    // Delay with which a pending timer was scheduled.
    std::optional<int> delay_of(Handle handle) const;
    // Milliseconds until a pending timer falls due.
    std::optional<std::int64_t> remaining_ms(Handle handle) const;

  private:
    struct Entry {
        std::int64_t due_ms;
        int delay_ms;
        std::function<void()> callback;
    };

    FakeWallClock* clock_;
    std::int64_t now_ms_ = 0;
    Handle next_handle_ = 1;
    std::map<Handle, Entry> pending_;
};

}  // namespace quillmere::testing
