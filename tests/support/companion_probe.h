#pragma once

#include "tray/desktop_companion.h"

namespace quillmere::testing {

// Lets tests wait for what the companion does on threads of its own.
class CompanionProbe {
  public:
    explicit CompanionProbe(DesktopCompanion& companion) : c_(companion) {}

    // Waits for the history file to have been read and applies it, as the event loop would.
    void wait_for_history() {
        if (c_.loader_.joinable()) {
            c_.loader_.join();
        }
        c_.history_loaded();
    }

  private:
    DesktopCompanion& c_;
};

}  // namespace quillmere::testing
