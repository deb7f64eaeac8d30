#pragma once

#include "settings/settings.h"
#include "ui/timer_slot.h"

#include <QObject>

#include <memory>
#include <string>

class QWidget;

namespace quillmere {

class MeterCanvas;
class UiTimers;

// The usage meter: the zone bar with the fill to the percent used, redrawn after a resize, and
// the border that pulses while the settings' percent is at or above the pulse line.
class UsageMeter : public QObject {
    Q_OBJECT
  public:
    // `settings` is read at each pulse step; it must outlive the meter.
    UsageMeter(const Settings& settings, const std::shared_ptr<UiTimers>& timers, QWidget* parent);

    MeterCanvas* canvas() const { return canvas_; }
    // The percent that a redraw after a resize draws.
    void set_percent(double percent) { last_percent_ = percent; }
    void draw(double percent);
    // Starts the pulse at or above the pulse line, else ends it.
    void follow_pulse(double percent);
    void cancel_timers();

    const TimerSlot& redraw_after() const { return redraw_after_; }
    const TimerSlot& pulse_after() const { return pulse_after_; }

  private:
    void pill(double x0, double x1, const std::string& color, const std::string& outline = {});
    void on_resize();
    void on_shown();
    void start_pulse();
    void stop_pulse();
    void pulse_border(bool on);

    const Settings& settings_;
    MeterCanvas* canvas_ = nullptr;
    double last_percent_ = 0.0;
    TimerSlot redraw_after_;
    TimerSlot pulse_after_;
};

}  // namespace quillmere
