/*
 * Guards the deque with one mutex, held for each whole operation.
 */
#include "refresh/fetch_queue.h"

#include <utility>

namespace quillmere {

void FetchQueue::put(FetchResult result) {
    const std::lock_guard lock(mutex_);
    results_.push_back(std::move(result));
}

std::optional<FetchResult> FetchQueue::take() {
    const std::lock_guard lock(mutex_);
    if (results_.empty()) {
        return std::nullopt;
    }
    // Moved out first, since pop_front() destroys the element front() refers to.
    FetchResult front = std::move(results_.front());
    results_.pop_front();
    return front;
}

}  // namespace quillmere
