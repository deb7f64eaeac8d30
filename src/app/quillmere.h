#pragma once

#include "app/window_seams.h"
#include "net/service_results.h"
#include "refresh/refresh_target.h"
#include "settings/settings.h"
#include "settings_view/save_form.h"
#include "tray/companion_window.h"
#include "ui/message_boxes.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QVBoxLayout;

namespace quillmere {

class BudgetAlert;
class DashboardPanel;
class PaintedOpacity;
class RefreshCycle;
class SettingsPanel;
class WindowCompanion;
class WindowHeader;

namespace testing {
class WindowProbe;
}

// The one top-level window. It owns the settings, the header, the two panels, the refresh cycle
// and the desktop companion, and wires them together. Tests drive it through its operations
// and seams, find widgets by object name, and read internal state only through
// testing::WindowProbe.
class Quillmere : public QWidget, private RefreshTarget, private CompanionWindow {
    Q_OBJECT
  public:
    Quillmere();
    explicit Quillmere(WindowSeams seams);
    ~Quillmere() override;

    // ---- Application shell ----
    void save_settings();
    void build_ui();
    void show_dashboard();
    void show_settings();
    void update_header_status();
    void _on_wheel(int delta, int button);
    // The stored API token, for the crash log to mask.
    std::string token() const;

    // ---- Refresh cycle ----
    void refresh_balance(bool silent = false) override;
    // The "New Session" button: a new tracking session from the last known balance.
    void new_session() override;

    // ---- Dashboard panel, meter and alert ----
    void build_dashboard();
    // The dashboard panel, built at its first use: a first start shows the form first.
    DashboardPanel& dashboard_panel();
    void update_dashboard_ui();
    void check_alert();
    void dismiss_alert();
    // The top-up notice's buttons: the rise goes into the amount bought, or the notice goes
    // until the next rise.
    void add_top_up();
    void decline_top_up();

    // ---- Settings view ----
    void build_settings();
    // The settings panel, built at its first use: a configured start shows the dashboard first.
    SettingsPanel& settings_panel();
    void save_and_activate();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class testing::WindowProbe;

    enum class View { dashboard, settings };
    // The view's name as operations and tests know it: "dash" or "settings".
    static std::string_view view_name(View view);

    void _welcome_popup();
    // The steps of save_and_activate.
    void _report_form_problem(SaveFormProblem problem);
    // Checks the token with the service; nothing when it was refused or closing began.
    std::optional<BalanceResult> _verify_token(const std::string& token);
    void _activate_saved_account(bool no_balance_read);
    void _on_close();
    void _set_alpha(double alpha);
    // Fades the window on a wheel over `root` and the widgets inside it.
    void _watch_wheel(QWidget* root);
    // The six UI timers, in the order closing cancels them.
    void cancel_all_timers();
    // Keeps the window from getting shorter than its content needs.
    void fit_minimum_height();
    // Grows the window, within limits, to show the alert banner.
    void _fit_window();
    BudgetAlert& budget_alert();

    // A refresh's box, unless one is open already; it holds nothing up.
    void _refresh_box(BoxKind kind, const QString& title, const std::string& msg);
    void _hermes_rules(bool hermes_now, long long sessions_now);
    void _baseline_rule(bool ok, double balance);
    void _reset_session();
    // A read raised the stored balance by `rise`: the dashboard asks whether it is a top-up.
    void _offer_top_up(double rise);
    void _withdraw_top_up();

    bool may_refresh() const override;
    bool wants_periodic_refresh() const override;
    bool still_running() const override;
    RefreshRequest refresh_request() const override;
    void refresh_started() override;
    // The drain hands each worker's result to _on_fetch.
    void apply_result(const FetchResult& result) override { _on_fetch(result); }
    // Applies one worker's result.
    void _on_fetch(const FetchResult& result);

    // The desktop companion listens to results and alert evaluations and changes nothing of
    // the window's state.
    void _start_companion();
    void _tell_companion_alert();
    QWidget& companion_widget() override { return *this; }
    const Settings& shown_settings() const override { return settings; }
    bool account_configured() const override { return is_verified; }
    double top_up_offered() const override { return _top_up_offered; }

    WindowSeams _seams;
    Settings settings;
    bool is_verified = false;
    bool _running = true;
    bool _refresh_box_open = false;
    View _view = View::settings;
    double _alpha = 1.0;
    // The rises not yet answered, added up; 0 while the notice is hidden.
    double _top_up_offered = 0.0;
    // Counts the saves that switched to another account; a refresh remembers the count it began
    // with, so that a balance read for the account before is not taken for a top-up.
    unsigned _account_switches = 0;
    unsigned _refresh_account = 0;
    OpacityMethod _opacity = OpacityMethod::window_system;
    std::unique_ptr<PaintedOpacity> _painted_opacity;  // with the painted method

    WindowHeader* _header = nullptr;
    DashboardPanel* dash = nullptr;
    SettingsPanel* settings_frame = nullptr;
    QVBoxLayout* _central_box = nullptr;  // holds both panels
    QLabel* footer_label = nullptr;
    std::unique_ptr<BudgetAlert> _alert;
    std::unique_ptr<RefreshCycle> _refresh_cycle;
    std::unique_ptr<WindowCompanion> _companion;
};

}  // namespace quillmere
