#pragma once

#include "history/spend_history.h"
#include "model/burn_rate.h"
#include "tray/crossing_notices.h"
#include "tray/run_out_warning.h"
#include "tray/tray_indicator.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QWidget;

namespace quillmere {

class DesktopNotifier;
class HistoryWindow;
class TraySurface;
class WallClock;

namespace testing {
class CompanionProbe;
}

// The figures the window has stored and shows: the companion repeats them, never a raw result.
struct ShownFigures {
    bool configured = false;      // an account to track is set up and its token verified
    bool account_stored = false;  // a username and a token are stored, verified or not
    double balance = 0.0;         // "Live Balance"
    std::string currency = "USD";
    double percent = 0.0;  // the meter's percent
    double bought = 0.0;   // what the percent counts against
    double top_up = 0.0;   // the rise of the balance the dashboard offers to add to it; 0: none
};

// The two parts of a balance, as the service split it.
struct BalanceSplit {
    double paid = 0.0;
    double granted = 0.0;
};

// What a balance read said beside the figures the window stores.
struct ReadNotes {
    std::optional<BalanceSplit> parts;  // of the balance read, where the service gave both
    std::optional<bool> available;      // false: the account cannot make calls
    bool topped_up = false;             // the read brought a rise that the dashboard now offers
};

// What the window shows beyond itself: the tray indicator, the desktop notifications at the
// budget line, the run-out forecast and the balance history. It only listens to the window and
// never changes the window's own state.
class DesktopCompanion : public QObject {
    Q_OBJECT
  public:
    // `notifier` may be null: the desktop's notification service. A notification that no
    // service takes still reaches the user: the window asks for attention (watch_window), and so
    // does the tray until the window is next shown. `tray` may be null: the desktop's own tray. The
    // history file is read on a thread of its own, so that neither the start nor a refresh waits
    // for it; its new lines are written by `writer` (in order with the settings file), or at once
    // when it is null.
    DesktopCompanion(TrayActions actions, std::shared_ptr<DesktopNotifier> notifier,
                     std::shared_ptr<TraySurface> tray, std::filesystem::path history_file,
                     std::shared_ptr<WallClock> clock, const ShownFigures& figures,
                     std::shared_ptr<OrderedFileWriter> writer = nullptr,
                     QObject* parent = nullptr);
    ~DesktopCompanion() override;

    // After a result has been applied; `balance_read` when the window stored a new balance
    // (one above 0), which is then a reading taken now. `notes` are what the answer said
    // beside it, for a result the service answered.
    void result_applied(const ShownFigures& figures, bool balance_read,
                        const ReadNotes& notes = {});
    // After a save switched to another account (token or user name); `balance_read` when the
    // save's check read a balance, which is then the new account's first reading.
    void account_switched(const ShownFigures& figures, bool balance_read,
                          const ReadNotes& notes = {});
    // After the window changed what it shows without a read (the top-up's offer answered).
    void figures_changed(const ShownFigures& figures);
    // After a refresh failed: the window keeps its figures, which age from now on.
    void refresh_failed(const ShownFigures& figures);
    // After each evaluation of the budget alert, with the percent it measured.
    void alert_evaluated(bool alert_active, bool alert_shown, const ShownFigures& figures);
    // After "Save & Fetch" stored the balance it read and the alert was evaluated with it.
    void balance_saved();
    // After the window showed whether the account is verified: the tray says the same.
    void verification_shown(const ShownFigures& figures);

    // "≈ 3 h 20 min left at $1.35/h", "not enough data yet" or "no recent data".
    QString forecast() const;
    // "paid $17.50 + granted $2.50" for the balance shown, where the service split it.
    QString parts() const;
    // Opens the history window beside `window`, which owns it.
    void show_history(QWidget* window);

    // The main window: where a notification that no service took asks for attention, and whose
    // activation ends the tray's.
    void watch_window(QWidget* window);

    // Gives `widget` (the Live Balance box) the forecast as its tooltip and accessible
    // description, from now on after every result and failure, and opens the history window on a
    // double click of it.
    void watch_live_balance(QWidget* widget);

    TrayIndicator* tray() const { return tray_.get(); }
    const SpendHistory& history() const { return history_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class testing::CompanionProbe;

    void history_loaded();
    void take_reading(HistoryEntry entry);
    void show_figures(const ShownFigures& figures);
    // Redraws the tray and gives the Live Balance box the forecast.
    void redraw_tray();
    void show_forecast(const QString& pace);
    // The alert was just evaluated with a balance read: tells a crossing that is news.
    void tell_crossing();
    // The last of the first `count` readings was just taken: tells a run-out that is news.
    void tell_run_out(std::size_t count);
    // What the answer said of the account and the balance's parts.
    void take_notes(const ReadNotes& notes, bool balance_read);
    void refresh_history_window();
    void notify(const QString& title, const QString& message);
    void unheard(const QString& title, const QString& message);

    std::unique_ptr<TrayIndicator> tray_;
    std::shared_ptr<DesktopNotifier> notifier_;
    std::shared_ptr<WallClock> clock_;
    SpendHistory history_;
    // Filled by the reading thread; taken on the UI thread once it has ended or posted it.
    std::unique_ptr<SpendHistory> loaded_;
    std::jthread loader_;
    bool history_ready_ = false;
    std::vector<HistoryEntry> waiting_;  // readings taken while the file was being read
    bool account_switched_ = false;      // in this run: the file's readings are another's
    bool next_reading_new_account_ = false;
    // A switch without a balance read while the file was being read: marked in it once read.
    std::optional<std::chrono::system_clock::time_point> unmarked_switch_;
    ShownFigures figures_;
    std::vector<BalanceReading> readings_;  // of figures_.currency, in the order taken
    std::optional<std::chrono::system_clock::time_point> read_at_;
    std::optional<std::chrono::system_clock::time_point> offline_since_;
    CrossingNotices notices_;
    RunOutWarning run_out_;
    std::optional<BalanceSplit> parts_;  // of the balance shown, from the read that brought it
    bool available_ = true;              // until the service says otherwise
    QPointer<HistoryWindow> history_window_;
    QWidget* double_click_target_ = nullptr;
    QPointer<QWidget> window_;
};

}  // namespace quillmere
