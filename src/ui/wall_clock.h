/*
 * An interface for the current time, so that callers need no particular clock.
 */
#pragma once

#include <chrono>

namespace quillmere {

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

}  // namespace quillmere
