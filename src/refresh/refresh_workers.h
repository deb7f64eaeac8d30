#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace quillmere {

// The refresh worker threads of the process. The window starts each worker here and never
// waits for one; the end of the process does, so that no worker is still running while the
// static destructors of the libraries it uses run.
class RefreshWorkers {
  public:
    RefreshWorkers() = default;
    // Waits for every worker: make hung ones return first (ServiceClient::abort_transfers).
    virtual ~RefreshWorkers();
    RefreshWorkers(const RefreshWorkers&) = delete;
    RefreshWorkers& operator=(const RefreshWorkers&) = delete;

    // Runs `job`, which must not throw, on a thread of its own. Throws std::system_error when
    // no thread can be started. Virtual so that tests can make the start fail.
    virtual void start(std::function<void()> job);

    // Waits at most `limit` for every worker to end, and joins those that have. True when no
    // worker is left.
    bool join_all_for(std::chrono::milliseconds limit);

  private:
    struct Worker {
        std::thread thread;
        bool ended = false;
    };

    // Joins the workers that have ended.
    void join_ended();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;  // a list: each thread refers to its own entry
};

}  // namespace quillmere
