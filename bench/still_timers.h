#pragma once

#include "ui/ui_timers.h"

#include <memory>

namespace quillmere {

// UI timers for still pictures of the window: the short ones (the result queue's drain, the
// meter's redraw after a resize, the welcome box) run as the program's do; from the meter's
// pulse step (700 ms) up, none ever fires, so the pulse, the alert dot's flash and the periodic
// refresh stay at their first step and a second picture gives the same pixels.
class StillTimers : public UiTimers {
  public:
    explicit StillTimers(std::shared_ptr<UiTimers> running);

    Handle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

  private:
    std::shared_ptr<UiTimers> running_;
    Handle next_held_;
};

}  // namespace quillmere
