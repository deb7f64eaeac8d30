#include "tray/desktop_companion.h"

#include "dashboard/alert_message.h"
#include "history/history_window.h"
#include "model/forecast_text.h"
#include "tray/desktop_notifier.h"
#include "tray/freedesktop_notifier.h"
#include "tray/tray_tooltip.h"
#include "ui/wall_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <mutex>
#include <utility>

namespace quillmere {
namespace {

// More than the pace window holds at a reading every 30 s.
constexpr std::size_t MOST_READINGS = 2000;

// Held while a reading thread posts its result, and taken first by the posted call, which reaches
// it without touching the call's own captures: Qt's event queue orders the two with locks the
// thread sanitizer cannot see.
std::mutex history_handoff;

QDateTime local_time(std::chrono::system_clock::time_point at) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

// "19:00" today; "13 Dec 19:00" on any other day, so that an old figure never reads as today's.
QString age_time(std::chrono::system_clock::time_point at,
                 std::chrono::system_clock::time_point now) {
    const QDateTime when = local_time(at);
    if (when.date() == local_time(now).date()) {
        return when.toString(QStringLiteral("HH:mm"));
    }
    return when.toString(QCoreApplication::translate("Tray", "d MMM HH:mm"));
}

}  // namespace

DesktopCompanion::DesktopCompanion(TrayActions actions, std::shared_ptr<DesktopNotifier> notifier,
                                   std::shared_ptr<TraySurface> tray,
                                   std::filesystem::path history_file,
                                   std::shared_ptr<WallClock> clock, const ShownFigures& figures,
                                   std::shared_ptr<OrderedFileWriter> writer, QObject* parent)
    : QObject(parent),
      tray_(std::make_unique<TrayIndicator>(std::move(actions), std::move(tray))),
      notifier_(std::move(notifier)),
      clock_(std::move(clock)),
      history_(history_file, writer),
      figures_(figures) {
    if (!notifier_) {
        notifier_ = std::make_shared<FreedesktopNotifier>(
            [tray = QPointer<TrayIndicator>(tray_.get())](const QString& title,
                                                          const QString& message) {
                if (tray) {
                    tray->show_message(title, message);
                }
            });
    }
    redraw_tray();
    loader_ = std::jthread([this, file = std::move(history_file), writer = std::move(writer),
                            now = clock_->now()](const std::stop_token& stop) {
        auto loaded = std::make_unique<SpendHistory>(file, writer);
        loaded->open(now, stop);
        std::lock_guard handoff(history_handoff);
        loaded_ = std::move(loaded);
        QMetaObject::invokeMethod(
            this,
            [this] {
                { std::lock_guard handed_over(history_handoff); }
                history_loaded();
            },
            Qt::QueuedConnection);
    });
}

DesktopCompanion::~DesktopCompanion() {
    loader_.request_stop();
    if (loader_.joinable()) {
        loader_.join();
    }
    // Readings taken while the file was being read are written all the same: after the file's
    // own when it was read to the end, else at its end as it is.
    if (!history_ready_) {
        SpendHistory& history = loaded_ ? *loaded_ : history_;
        for (const HistoryEntry& entry : waiting_) {
            history.record(entry);
        }
        if (unmarked_switch_) {
            history.mark_account_switch(*unmarked_switch_);
        }
    }
    delete history_window_;
}

void DesktopCompanion::history_loaded() {
    if (history_ready_ || !loaded_) {
        return;
    }
    history_ready_ = true;
    history_ = std::move(*loaded_);
    loaded_.reset();
    // A switch saved before the last closing still waits for its first reading: the file's
    // readings are another account's, and the first of this run's is the new one's first.
    if (history_.account_switch_pending()) {
        account_switched_ = true;
        next_reading_new_account_ = next_reading_new_account_ || waiting_.empty();
    }
    // The file's readings come before this run's; only the window's currency counts, and
    // none of them once this run has switched to another account.
    std::vector<BalanceReading> readings;
    const auto& entries = history_.entries();
    const std::size_t from = entries.size() > MOST_READINGS ? entries.size() - MOST_READINGS : 0;
    for (std::size_t i = from; i < entries.size() && !account_switched_; ++i) {
        if (entries[i].currency == figures_.currency) {
            readings.push_back({entries[i].at, entries[i].balance, entries[i].new_account});
        }
    }
    readings.insert(readings.end(), readings_.begin(), readings_.end());
    readings_ = std::move(readings);
    if (!read_at_ && !account_switched_ && !entries.empty() &&
        entries.back().currency == figures_.currency &&
        entries.back().balance == figures_.balance) {
        read_at_ = entries.back().at;
    }
    for (const HistoryEntry& entry : waiting_) {
        history_.record(entry);
    }
    waiting_.clear();
    if (unmarked_switch_) {
        history_.mark_account_switch(*unmarked_switch_);
        unmarked_switch_.reset();
    }
    redraw_tray();
    if (history_window_ && history_window_->isVisible()) {
        history_window_->refresh();
    }
}

void DesktopCompanion::result_applied(const ShownFigures& figures, bool balance_read) {
    offline_since_.reset();
    show_figures(figures);
    if (balance_read) {
        take_reading({clock_->now(), figures.balance, figures.currency});
        tell_crossing();
    }
    redraw_tray();
    if (history_window_ && history_window_->isVisible()) {
        history_window_->refresh();
    }
}

void DesktopCompanion::account_switched(const ShownFigures& figures, bool balance_read) {
    // Another account's readings tell nothing of this one's pace; its first reading starts a
    // stretch of its own in the history.
    account_switched_ = true;
    next_reading_new_account_ = true;
    readings_.clear();
    read_at_.reset();
    if (!balance_read) {
        // Until its first reading the switch is kept in the file, so that a restart knows of it.
        if (history_ready_) {
            history_.mark_account_switch(clock_->now());
        } else {
            unmarked_switch_ = clock_->now();
        }
    }
    result_applied(figures, balance_read);
}

void DesktopCompanion::take_reading(HistoryEntry entry) {
    entry.new_account = std::exchange(next_reading_new_account_, false);
    if (entry.new_account) {
        unmarked_switch_.reset();
    }
    read_at_ = entry.at;
    readings_.push_back({entry.at, entry.balance, entry.new_account});
    if (readings_.size() > MOST_READINGS) {
        readings_.erase(readings_.begin(),
                        readings_.begin() + static_cast<std::ptrdiff_t>(MOST_READINGS / 2));
    }
    if (history_ready_) {
        history_.record(entry);
    } else {
        waiting_.push_back(entry);
    }
}

void DesktopCompanion::refresh_failed(const ShownFigures& figures) {
    if (!offline_since_) {
        offline_since_ = clock_->now();
    }
    show_figures(figures);
    redraw_tray();
}

void DesktopCompanion::alert_evaluated(bool alert_active, bool alert_shown,
                                       const ShownFigures& figures) {
    show_figures(figures);
    redraw_tray();
    notices_.alert_evaluated(alert_active, alert_shown, figures.percent);
}

void DesktopCompanion::balance_saved() {
    tell_crossing();
}

void DesktopCompanion::verification_shown(const ShownFigures& figures) {
    show_figures(figures);
    redraw_tray();
}

void DesktopCompanion::tell_crossing() {
    if (notices_.balance_read()) {
        const AlertMessage message = alert_message(figures_.percent);
        notify(message.title, message.text);
    }
}

void DesktopCompanion::show_figures(const ShownFigures& figures) {
    // A change of currency makes the earlier balances incomparable.
    if (figures.currency != figures_.currency) {
        readings_.clear();
    }
    figures_ = figures;
}

void DesktopCompanion::redraw_tray() {
    tray_->set_account_verified(figures_.configured);
    if (!figures_.configured) {
        tray_->update(0.0,
                      figures_.account_stored
                          ? QCoreApplication::translate("Tray", "Quillmere — account not verified")
                          : QCoreApplication::translate("Tray", "Quillmere — not set up yet"));
        return;
    }
    QString age;
    if (offline_since_) {
        age = QCoreApplication::translate("Tray", "offline since %1")
                  .arg(age_time(*offline_since_, clock_->now()));
    } else if (read_at_) {
        age = QCoreApplication::translate("Tray", "updated %1")
                  .arg(age_time(*read_at_, clock_->now()));
    }
    tray_->update(figures_.percent,
                  QString::fromStdString(tray_tooltip(
                      figures_.balance, figures_.bought, figures_.percent, figures_.currency,
                      forecast().toStdString(), age.toStdString())));
}

QString DesktopCompanion::forecast() const {
    return QString::fromStdString(
        forecast_text(burn_rate(readings_, clock_->now()), figures_.balance, figures_.currency));
}

void DesktopCompanion::notify(const QString& title, const QString& message) {
    notifier_->notify(title, message);
}

void DesktopCompanion::show_history(QWidget* window) {
    if (!history_window_) {
        // A window of the main window's: closing the main window still ends the program.
        history_window_ = new HistoryWindow(
            history_, [clock = clock_] { return clock->now(); },
            [this] { return figures_.currency; }, window);
        history_window_->setAttribute(Qt::WA_DeleteOnClose);
        history_window_->resize(560, 440);
        if (window != nullptr) {
            history_window_->move(window->frameGeometry().topRight() + QPoint(12, 0));
        }
    }
    history_window_->refresh();
    history_window_->show();
    history_window_->raise();
    history_window_->activateWindow();
}

void DesktopCompanion::watch_live_balance(QWidget* widget) {
    double_click_target_ = widget;
    widget->installEventFilter(this);
}

bool DesktopCompanion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == double_click_target_ && event->type() == QEvent::MouseButtonDblClick) {
        show_history(double_click_target_->window());
        return true;
    }
    if (watched == double_click_target_ && event->type() == QEvent::ToolTip) {
        double_click_target_->setToolTip(forecast());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
