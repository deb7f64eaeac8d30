#pragma once

#include "refresh/fetch_result.h"

#include <deque>
#include <mutex>
#include <optional>

namespace quillmere {

// First-in-first-out hand-over from refresh workers to the UI thread: a put never blocks and
// a take never waits. Shared ownership keeps it valid for a worker that outlives the window.
class FetchQueue {
  public:
    void put(FetchResult result);
    std::optional<FetchResult> take();

  private:
    std::mutex mutex_;
    std::deque<FetchResult> results_;
};

}  // namespace quillmere
