/*
 * Reads the system's clock, whose time can jump when it is set.
 */
#pragma once

#include "ui/wall_clock.h"

namespace quillmere {

class SystemWallClock : public WallClock {
  public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

}  // namespace quillmere
