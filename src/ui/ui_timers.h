#pragma once

#include <cstdint>
#include <functional>

namespace quillmere {

// One-shot callbacks on the UI thread. Cancelling is allowed at any time, also for a handle
// whose callback has already run.
class UiTimers {
  public:
    using Handle = std::uint64_t;

    virtual ~UiTimers() = default;
    virtual Handle schedule(int delay_ms, std::function<void()> callback) = 0;
    virtual void cancel(Handle handle) = 0;
};

}  // namespace quillmere
