#pragma once

#include "ui/ui_timers.h"

#include <QObject>

#include <map>

namespace quillmere {

// UI timers on the Qt event loop. Each is a bare timer id of this object rather than a QTimer
// of its own: the queue drain arms one every 100 ms all day, and an object made and deleted
// each time costs the idle program more than the tick itself.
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
        Handle handle;
        std::function<void()> callback;
    };

    Handle next_handle_ = 1;
    std::map<int, Pending> pending_;   // by timer id
    std::map<Handle, int> timer_ids_;  // by handle
};

}  // namespace quillmere
