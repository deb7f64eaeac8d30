#pragma once

#include "ui/ui_timers.h"

#include <QObject>

#include <map>

class QTimer;

namespace quillmere {

// UI timers on the Qt event loop.
class QtUiTimers : public QObject, public UiTimers {
    Q_OBJECT
  public:
    QtUiTimers();
    ~QtUiTimers() override;

    Handle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

  private:
    Handle next_handle_ = 1;
    std::map<Handle, QTimer*> timers_;
};

}  // namespace quillmere
