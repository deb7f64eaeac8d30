#pragma once

#include "app/quillmere.h"
#include "app/window_header.h"
#include "dashboard/budget_alert.h"
#include "dashboard/dashboard_panel.h"
#include "dashboard/stat_box_rows.h"
#include "dashboard/usage_meter.h"
#include "refresh/refresh_cycle.h"
#include "tray/desktop_companion.h"
#include "tray/window_companion.h"

#include <QLabel>

#include <optional>
#include <string>

namespace quillmere::testing {

// The one way for tests to read the window's internal state. It writes nothing: tests reach
// every state through the window's operations, its form, its seams and its settings file.
class WindowProbe {
  public:
    explicit WindowProbe(Quillmere& window) : w_(window) {}

    const SettingsMap& settings() const { return w_.settings.map(); }
    bool is_verified() const { return w_.is_verified; }
    bool refreshing() const { return w_._refresh_cycle->refreshing(); }
    bool _running() const { return w_._running; }
    std::string _view() const { return std::string(Quillmere::view_name(w_._view)); }
    double _alpha() const { return w_._alpha; }
    bool _needs_baseline() const { return w_._refresh_cycle->session().needs_baseline(); }
    bool _hermes_up() const { return w_._refresh_cycle->session().hermes_up(); }
    long long _hermes_sessions() const { return w_._refresh_cycle->session().hermes_sessions(); }
    // The dashboard and its alert exist once the dashboard has been needed.
    bool alert_active() const { return w_._alert && w_._alert->active(); }
    bool _alert_shown() const { return w_._alert && w_._alert->shown(); }
    double alert_dismissed_at() const { return w_._alert ? w_._alert->dismissed_at() : 0.0; }

    using Handle = std::optional<UiTimers::Handle>;
    Handle _auto_after() const { return w_._refresh_cycle->auto_after().handle(); }
    Handle _poll_after() const { return w_._refresh_cycle->poll_after().handle(); }
    Handle _redraw_after() const {
        return w_.dash ? w_.dash->meter().redraw_after().handle() : std::nullopt;
    }
    Handle _pulse_after() const {
        return w_.dash ? w_.dash->meter().pulse_after().handle() : std::nullopt;
    }
    Handle _flash_after() const {
        return w_._alert ? w_._alert->flash_after().handle() : std::nullopt;
    }
    Handle _recheck_after() const {
        return w_._alert ? w_._alert->recheck_after().handle() : std::nullopt;
    }

    DesktopCompanion& companion() { return w_._companion->desktop(); }
    // One run of the queue drain, as its UI timer would make it (for the benchmarks).
    void drain() { w_._refresh_cycle->drain(); }

  private:
    Quillmere& w_;
};

// The window's widget of that object name; a missing one ends the test run at once.
template <class W = QWidget>
W* find(const QWidget& window, const char* name) {
    auto* widget = window.findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        qFatal("no widget named %s", name);
    }
    return widget;
}

// The value label of one of the dashboard's stat boxes.
inline QLabel* stat_value(const QWidget& window, const StatBoxRow& box) {
    const QString title = QString::fromUtf8(box.title.data(), qsizetype(box.title.size()));
    for (auto* label : window.findChildren<QLabel*>(QStringLiteral("stat_value"))) {
        if (label->accessibleName() == title) {
            return label;
        }
    }
    qFatal("no stat box titled %s", qPrintable(title));
}

}  // namespace quillmere::testing
