#include "refresh/refresh_workers.h"

#include <algorithm>
#include <utility>

namespace quillmere {

RefreshWorkers::~RefreshWorkers() {
    for (Worker& worker : workers_) {
        worker.thread.join();
    }
}

void RefreshWorkers::start(std::function<void()> job) {
    // Ended workers are joined here, so that a long run does not pile them up.
    join_ended();
    const std::lock_guard lock(mutex_);
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread = std::thread([this, &worker, job = std::move(job)] {
            job();
            {
                const std::lock_guard ended_lock(mutex_);
                worker.ended = true;
            }
            changed_.notify_all();
        });
    } catch (...) {
        workers_.pop_back();
        throw;
    }
}

bool RefreshWorkers::join_all_for(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] {
            return std::all_of(workers_.begin(), workers_.end(),
                               [](const Worker& worker) { return worker.ended; });
        });
    }
    join_ended();
    const std::lock_guard lock(mutex_);
    return workers_.empty();
}

void RefreshWorkers::join_ended() {
    std::list<Worker> ended;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            const auto next = std::next(it);
            if (it->ended) {
                ended.splice(ended.end(), workers_, it);
            }
            it = next;
        }
    }
    // An ended worker only has its return left to do; the join is over at once.
    for (Worker& worker : ended) {
        worker.thread.join();
    }
}

}  // namespace quillmere
