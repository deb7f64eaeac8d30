#pragma once

#include "app/window_seams.h"
#include "refresh/fetch_queue.h"
#include "settings/settings_map.h"
#include "ui/timer_slot.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWheelEvent;

namespace quillmere {

class DesktopCompanion;
class EmojiButton;
class EmojiLabel;
class FormEntry;
class MeterCanvas;
class OptionMenu;

namespace testing {
class WindowProbe;
}

// The one top-level window. It owns the settings, every widget, every UI timer and the state
// flags; its operations are spread over the source folders of the subsystems they serve. Tests
// drive it through its operations and seams, find widgets by object name, and reach internal
// state only through testing::WindowProbe.
class Quillmere : public QWidget {
    Q_OBJECT
  public:
    Quillmere();
    explicit Quillmere(WindowSeams seams);
    ~Quillmere() override;

    // ---- Application shell (src/app) ----
    void save_settings();
    void _welcome_popup();
    void _on_close();
    void build_ui();
    void show_dashboard();
    void show_settings();
    void update_header_status();
    void _on_wheel(int delta, int button);
    void _set_alpha(double alpha);
    // The stored API token, for the crash log to mask.
    std::string token() const;

    // ---- Refresh cycle (src/refresh) ----
    void refresh_balance(bool silent = false);
    void _schedule_auto_refresh();
    void _poll_fetch_q();
    // The "New Session" button: a new tracking session from the last known balance.
    void new_session();

    // ---- Dashboard panel, meter and alert (src/dashboard) ----
    void build_dashboard();
    void update_dashboard_ui();
    void draw_meter(double percent);
    void check_alert();
    void dismiss_alert();

    // ---- Settings view (src/settings_view) ----
    void build_settings();
    void _update_rate_note();
    void save_and_activate();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class testing::WindowProbe;

    // ---- Application shell ----
    // Writes the header status text in a colour of the palette.
    void set_status(const QString& text, std::string_view color);
    // The six timer fields, in the order closing cancels them.
    void cancel_all_timers();
    double now_seconds() const;
    // Keeps the window from getting shorter than its content needs.
    void fit_minimum_height();

    WindowSeams seams_;
    SettingsMap settings;
    bool is_verified = false;
    bool refreshing = false;
    bool _running = true;
    std::string _view;
    double _alpha = 1.0;

    QWidget* _logo = nullptr;
    QWidget* back_slot_ = nullptr;  // holds back_btn and the gap behind it
    QPushButton* back_btn = nullptr;
    EmojiLabel* verified_label = nullptr;
    QLabel* status_text = nullptr;
    EmojiLabel* alert_dot = nullptr;
    QFrame* dash = nullptr;
    QScrollArea* settings_frame = nullptr;
    QWidget* settings_body = nullptr;  // the scrolling content of settings_frame
    QLabel* footer_label = nullptr;

    // ---- Refresh cycle ----
    void _arm_drain();
    // Applies one worker's result; called by the drain alone.
    void _on_fetch(bool ok, const std::string& msg, double balance, const std::string& currency,
                   bool silent, bool hermes_now, long long sessions_now);
    void _hermes_rules(bool hermes_now, long long sessions_now);
    void _baseline_rule(bool ok, double balance);
    void _reset_session();

    bool _needs_baseline = true;
    bool _hermes_up = false;
    long long _hermes_sessions = -1;
    TimerSlot _auto_after{seams_.timers};
    TimerSlot _poll_after{seams_.timers};
    std::shared_ptr<FetchQueue> _fetch_q = std::make_shared<FetchQueue>();

    // ---- Dashboard panel, meter and alert ----
    void _stat_box(QWidget* parent, int row, int col, const std::string& title,
                   const std::string& color, const std::string& prefix);
    void _pill(double x0, double x1, const std::string& color, const std::string& outline = {});
    void _on_meter_resize();
    void _on_meter_shown();
    void _start_pulse();
    void _stop_pulse();
    void _pulse_border(bool on);
    // The re-check comes 60 s after the last dismissal by construction, so it ends the hold
    // whatever the wall clock says.
    void _evaluate_alert(bool from_recheck);
    void _schedule_recheck();
    void _fit_window();
    void _start_flash();
    void _stop_flash();
    void _flash_dot(bool on);

    std::map<std::string, std::pair<QLabel*, std::string>> stat_boxes;
    QGridLayout* dash_grid = nullptr;
    MeterCanvas* meter_canvas = nullptr;
    double _last_percent = 0.0;
    QFrame* alert_frame = nullptr;
    QWidget* alert_slot = nullptr;  // row 7 of dash_grid: alert_frame with its padding
    EmojiLabel* alert_text = nullptr;
    QLabel* alert_sub = nullptr;
    QPushButton* dismiss_btn = nullptr;
    QLabel* last_update_label = nullptr;
    EmojiButton* refresh_btn = nullptr;
    EmojiButton* new_session_btn = nullptr;
    EmojiButton* dash_settings_btn = nullptr;

    TimerSlot _redraw_after{seams_.timers};
    TimerSlot _pulse_after{seams_.timers};

    bool alert_active = false;
    bool _alert_shown = false;
    double alert_dismissed_at = 0.0;
    TimerSlot _flash_after{seams_.timers};
    TimerSlot _recheck_after{seams_.timers};

    // ---- Settings view ----
    // A caption in `row` and an entry below it, filled with `text`; masked when `mask` is set.
    FormEntry* field(int row, const QString& caption, QChar mask, const QString& text);
    void _add_entry_menu(FormEntry* entry);

    FormEntry* user_entry = nullptr;
    FormEntry* token_entry = nullptr;
    FormEntry* budget_entry = nullptr;
    QLabel* currency_label = nullptr;  // beside the amount entry; refresh results write it too
    OptionMenu* model_menu = nullptr;  // its value is the model id
    FormEntry* output_share_entry = nullptr;
    FormEntry* cache_hit_share_entry = nullptr;
    QLabel* rate_note = nullptr;
    QLabel* docs_note = nullptr;
    // Built after the first rate preview, which reads the stored figures while they are null.
    FormEntry* calib_tokens_entry = nullptr;
    FormEntry* calib_topups_entry = nullptr;
    OptionMenu* threshold_menu = nullptr;  // its value is the threshold text, such as "80%"
    FormEntry* hermes_entry = nullptr;
    EmojiButton* save_btn = nullptr;
    // The preview locked the stored rate during this visit to the form, from figures still being
    // typed; until the form is left, the rate follows them.
    bool calib_rate_follows_form_ = false;

    // ---- Tray, notifications, forecast and history (src/tray) ----
    // They listen to results and alert evaluations and change nothing of the window's state.
    void _start_companion();
    // `balance_stored`: the result brought a balance that the window stored.
    void _tell_companion_result(bool balance_stored);
    void _tell_companion_failure();
    void _tell_companion_alert();

    std::unique_ptr<DesktopCompanion> companion_;
};

}  // namespace quillmere
