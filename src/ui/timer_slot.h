#pragma once

#include "ui/ui_timers.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillmere {

// A field that holds at most one pending UI timer. It cancels its timer when re-armed, when
// cancelled and when destroyed, so a callback can never outlive the slot that armed it.
class TimerSlot {
  public:
    explicit TimerSlot(std::shared_ptr<UiTimers> timers);
    ~TimerSlot();
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    // Replaces the pending timer with a new one. The slot empties when the timer fires, before
    // the callback runs, so the callback may arm the slot again.
    void arm(int delay_ms, std::function<void()> callback);
    // Cancels the pending timer, if any; cancelling an empty slot does nothing.
    void cancel();

    bool pending() const { return handle_.has_value(); }
    std::optional<UiTimers::Handle> handle() const { return handle_; }

  private:
    void fire();

    std::shared_ptr<UiTimers> timers_;
    std::optional<UiTimers::Handle> handle_;
    // Kept here, so that what the timers hold is one pointer, which std::function stores without
    // an allocation: the drain arms the slot ten times a second.
    std::function<void()> callback_;
};

}  // namespace quillmere
