#include "ui/qt_ui_timers.h"

#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace quillmere {

QtUiTimers::QtUiTimers() = default;

// The object's timers end with it.
QtUiTimers::~QtUiTimers() = default;

UiTimers::Handle QtUiTimers::schedule(int delay_ms, std::function<void()> callback) {
    const Handle handle = next_handle_++;
    // Coarse, so that timers falling due close together (the queue drain, the meter's pulse, the
    // alert's flash) share one wake-up; Qt keeps delays of 20 ms or less exact.
    const int id = startTimer(std::max(delay_ms, 0), Qt::CoarseTimer);
    // Without a timer (no event loop on this thread) the handle simply never fires.
    if (id != 0) {
        pending_.push_back(Pending{id, handle, std::move(callback)});
    }
    return handle;
}

void QtUiTimers::cancel(Handle handle) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [handle](const Pending& p) { return p.handle == handle; });
    if (found == pending_.end()) {
        return;
    }
    killTimer(found->id);
    pending_.erase(found);
}

void QtUiTimers::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [id](const Pending& p) { return p.id == id; });
    if (found == pending_.end()) {
        QObject::timerEvent(event);
        return;
    }
    // Forget the timer before running the callback, which may schedule or cancel others.
    killTimer(id);
    std::function<void()> callback = std::move(found->callback);
    pending_.erase(found);
    callback();
}

}  // namespace quillmere
