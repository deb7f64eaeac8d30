#include "ui/timer_slot.h"

#include <utility>

namespace quillmere {

TimerSlot::TimerSlot(std::shared_ptr<UiTimers> timers) : timers_(std::move(timers)) {}

TimerSlot::~TimerSlot() {
    cancel();
}

void TimerSlot::arm(int delay_ms, std::function<void()> callback) {
    cancel();
    callback_ = std::move(callback);
    handle_ = timers_->schedule(delay_ms, [this] { fire(); });
}

void TimerSlot::fire() {
    handle_.reset();
    const std::function<void()> callback = std::move(callback_);
    callback_ = nullptr;
    callback();
}

void TimerSlot::cancel() {
    callback_ = nullptr;
    if (handle_) {
        // The handle is gone from the slot even if the toolkit objects to the cancel.
        const UiTimers::Handle handle = *handle_;
        handle_.reset();
        timers_->cancel(handle);
    }
}

}  // namespace quillmere
