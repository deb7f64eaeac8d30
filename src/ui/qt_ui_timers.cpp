#include "ui/qt_ui_timers.h"

#include <QTimer>

#include <utility>

namespace quillmere {

QtUiTimers::QtUiTimers() = default;

QtUiTimers::~QtUiTimers() {
    for (auto& [handle, timer] : timers_) {
        delete timer;
    }
}

UiTimers::Handle QtUiTimers::schedule(int delay_ms, std::function<void()> callback) {
    const Handle handle = next_handle_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, handle, callback = std::move(callback)] {
        // Forget the timer before running the callback, which may schedule or cancel others.
        const auto it = timers_.find(handle);
        if (it != timers_.end()) {
            it->second->deleteLater();
            timers_.erase(it);
        }
        callback();
    });
    timers_.emplace(handle, timer);
    timer->start(delay_ms);
    return handle;
}

void QtUiTimers::cancel(Handle handle) {
    const auto it = timers_.find(handle);
    if (it == timers_.end()) {
        return;
    }
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace quillmere
