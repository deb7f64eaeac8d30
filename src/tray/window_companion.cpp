/*
 * Sits between the window and the desktop companion and carries calls both ways. The constructor
 * turns the tray's actions into calls on the window; the event methods go the other way and pass
 * the window's news to the companion. Where figures go along, they are read from the window afresh
 * at the time of the call, so the window has to store and show its new state before it reports an
 * event.
 */
#include "tray/window_companion.h"

#include "desktop/autostart_entry.h"
#include "model/pricing.h"
#include "model/usage.h"
#include "settings/settings.h"
#include "tray/companion_window.h"
#include "tray/desktop_companion.h"
#include "tray/start_at_login_item.h"
#include "ui/browser_opener.h"

#include <QWidget>

namespace quillmere {
namespace {

// What the window has stored and shows; a raw result never reaches the companion.
ShownFigures shown_figures(const CompanionWindow& window) {
    const Settings& settings = window.shown_settings();
    const auto calibration = _calibrated(settings);
    ShownFigures figures;
    figures.configured = window.account_configured();
    figures.account_stored = !settings.username().empty() && !settings.token().empty();
    figures.balance = settings.current_balance();
    figures.currency = settings.currency();
    figures.percent = usage(settings).percent;
    // With a calibration its anchor counts as the amount bought; without one the spend allocation
    // from the settings does.
    figures.bought = calibration ? calibration->anchor : settings.spend_allocation();
    figures.top_up = window.top_up_offered();
    return figures;
}

}  // namespace

// The window is held by reference and must outlive this object. It must also be ready to give its
// settings and figures already here, because shown_figures() reads them for the companion's start.
WindowCompanion::WindowCompanion(CompanionWindow& window, std::shared_ptr<BrowserOpener> browser,
                                 std::shared_ptr<DesktopNotifier> notifier,
                                 std::shared_ptr<TraySurface> tray,
                                 std::filesystem::path history_file,
                                 std::shared_ptr<WallClock> clock,
                                 std::shared_ptr<OrderedFileWriter> history_writer)
    : window_(window), browser_(std::move(browser)) {
    TrayActions actions;
    actions.raise_window = [this] {
        QWidget& widget = window_.companion_widget();
        // show() alone leaves a minimized window minimized, so that state is undone first. show()
        // then covers a hidden window, raise() puts it above the others and activateWindow() asks
        // for the keyboard focus.
        if (widget.isMinimized()) {
            widget.showNormal();
        }
        widget.show();
        widget.raise();
        widget.activateWindow();
    };
    actions.refresh_now = [this] { window_.refresh_balance(false); };
    actions.new_session = [this] {
        // Only an account that is set up has a session to start.
        if (window_.account_configured()) {
            window_.new_session();
        }
    };
    actions.open_usage_page = [this] {
        // The size is passed along, so the text need not end in a null character.
        browser_->open(QString::fromLatin1(USAGE_PAGE.data(), USAGE_PAGE.size()));
    };
    // companion_ is still null while this lambda is made; it is looked up only when the entry is
    // chosen, after the constructor has set it.
    actions.open_history = [this] { companion_->show_history(&window_.companion_widget()); };
    actions.quit = [this] { window_.companion_widget().close(); };
    companion_ = std::make_unique<DesktopCompanion>(
        std::move(actions), std::move(notifier), std::move(tray), std::move(history_file),
        std::move(clock), shown_figures(window_), std::move(history_writer));
    add_start_at_login_item(companion_->tray()->menu(), AutostartEntry::for_running_program());
    companion_->watch_window(&window_.companion_widget());
}

// Defined here, where DesktopCompanion is a complete type: the unique_ptr has to delete it, and
// the header only declares it.
WindowCompanion::~WindowCompanion() = default;

void WindowCompanion::watch_live_balance(QWidget* box) {
    companion_->watch_live_balance(box);
}

void WindowCompanion::result_applied(bool balance_stored, const ReadNotes& notes) {
    companion_->result_applied(shown_figures(window_), balance_stored, notes);
}

void WindowCompanion::account_switched(bool balance_read, const ReadNotes& notes) {
    companion_->account_switched(shown_figures(window_), balance_read, notes);
}

void WindowCompanion::figures_changed() {
    companion_->figures_changed(shown_figures(window_));
}

void WindowCompanion::refresh_failed() {
    companion_->refresh_failed(shown_figures(window_));
}

void WindowCompanion::alert_evaluated(bool alert_active, bool alert_shown) {
    companion_->alert_evaluated(alert_active, alert_shown, shown_figures(window_));
}

// Passes no figures, unlike the other reports of the window's events.
void WindowCompanion::balance_saved() {
    companion_->balance_saved();
}

void WindowCompanion::verification_shown() {
    companion_->verification_shown(shown_figures(window_));
}

}  // namespace quillmere
