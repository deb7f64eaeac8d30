#pragma once

#include "refresh/fetch_queue.h"
#include "refresh/session_tracking.h"
#include "ui/timer_slot.h"

#include <memory>

namespace quillmere {

class RefreshTarget;
class RefreshWorkers;
class ServiceClient;
class UiTimers;

// Background refresh: one worker at a time reads the balance and the Hermes state, the queue
// hands its result to the UI thread, a 100 ms drain applies it, and a 30 s timer asks again
// while the dashboard is shown.
class RefreshCycle {
  public:
    RefreshCycle(RefreshTarget& target, const std::shared_ptr<UiTimers>& timers,
                 std::shared_ptr<ServiceClient> service, std::shared_ptr<RefreshWorkers> workers,
                 bool session_started);

    // Starts a worker unless one is in flight or the target does not allow it.
    void refresh(bool silent);
    void arm_drain();
    // Applies every result waiting on the queue, then arms the next drain.
    void drain();
    // Re-arms the periodic refresh when the target wants it, else leaves it disarmed.
    void schedule_periodic_refresh();
    void cancel_periodic_refresh() { auto_after_.cancel(); }
    void cancel_drain() { poll_after_.cancel(); }

    bool refreshing() const { return refreshing_; }
    SessionTracking& session() { return session_; }
    const SessionTracking& session() const { return session_; }
    const TimerSlot& auto_after() const { return auto_after_; }
    const TimerSlot& poll_after() const { return poll_after_; }

  private:
    RefreshTarget& target_;
    std::shared_ptr<ServiceClient> service_;
    std::shared_ptr<RefreshWorkers> workers_;
    // Shared with the workers, which may outlive the cycle.
    std::shared_ptr<FetchQueue> queue_ = std::make_shared<FetchQueue>();
    SessionTracking session_;
    bool refreshing_ = false;
    TimerSlot auto_after_;
    TimerSlot poll_after_;
};

}  // namespace quillmere
