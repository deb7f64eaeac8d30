#pragma once

#include "ui/ui_timers.h"

#include <QObject>

#include <vector>

namespace quillmere {

// UI timers on the Qt event loop. Each is a bare timer id of this object rather than a QTimer
// of its own: the queue drain arms one every 100 ms all day, and an object made and deleted
// each time costs the idle program more than the tick itself. For the same reason nothing is
// allocated at a tick: the few pending timers sit in a vector that keeps its room.
class QtUiTimers : public QObject, public UiTimers {
    Q_OBJECT
  public:
    QtUiTimers();
    ~QtUiTimers() override;

    Handle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    struct Pending {
        int id;
        Handle handle;
        std::function<void()> callback;
    };

    Handle next_handle_ = 1;
    std::vector<Pending> pending_;
};

}  // namespace quillmere
