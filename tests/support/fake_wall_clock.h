/*
 * A wall clock that stands still: now returns the stored time, however often it is asked, until
 * set or advance_ms changes it.
 */
#pragma once

#include "ui/wall_clock.h"

namespace quillmere::testing {

class FakeWallClock : public WallClock {
  public:
    // 2026-12-15 12:00:00 UTC unless set otherwise.
    std::chrono::system_clock::time_point now() const override { return now_; }
    void set(std::chrono::system_clock::time_point at) { now_ = at; }
    void advance_ms(long long ms) { now_ += std::chrono::milliseconds(ms); }

  private:
    std::chrono::system_clock::time_point now_{std::chrono::seconds(1797336000)};
};

}  // namespace quillmere::testing
