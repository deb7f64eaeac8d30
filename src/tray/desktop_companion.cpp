#include "tray/desktop_companion.h"

#include "history/history_window.h"
#include "model/alert_message.h"
#include "model/forecast_text.h"
#include "model/money_format.h"
#include "model/top_up_question.h"
#include "tray/desktop_notifier.h"
#include "tray/figure_age.h"
#include "tray/freedesktop_notifier.h"
#include "tray/tray_tooltip.h"
#include "ui/local_time.h"
#include "ui/wall_clock.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <utility>

namespace quillmere {
namespace {

// More than the pace window holds at a reading every 30 s.
constexpr std::size_t MOST_READINGS = 2000;
constexpr QSize HISTORY_SIZE(560, 440);
constexpr int HISTORY_GAP = 12;

// Held while a reading thread posts its result, and taken first by the posted call, which reaches
// it without touching the call's own captures: Qt's event queue orders the two with locks the
// thread sanitizer cannot see.
std::mutex history_handoff;

// "Tue 14:00": within the next day or so, the weekday says enough.
QString weekday_time(std::chrono::system_clock::time_point at) {
    static constexpr const char* WEEKDAYS[] = {
        QT_TRANSLATE_NOOP("Tray", "Mon"), QT_TRANSLATE_NOOP("Tray", "Tue"),
        QT_TRANSLATE_NOOP("Tray", "Wed"), QT_TRANSLATE_NOOP("Tray", "Thu"),
        QT_TRANSLATE_NOOP("Tray", "Fri"), QT_TRANSLATE_NOOP("Tray", "Sat"),
        QT_TRANSLATE_NOOP("Tray", "Sun")};
    const QDateTime when = local_time(at);
    return QCoreApplication::translate("Tray", "%1 %2", "weekday and time")
        .arg(QCoreApplication::translate("Tray", WEEKDAYS[when.date().dayOfWeek() - 1]),
             when.toString(QStringLiteral("HH:mm")));
}

QString qmoney(double amount, const std::string& currency) {
    return QString::fromStdString(format_money(amount, currency));
}

// Beside the main window on the screen that holds it. Before its first show a window has no frame
// yet; it will get one like the main window's.
void place_beside(QWidget& history, const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QSize margins = frame.size() - window.size();
    const QScreen* screen = window.screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : frame;
    history.move(position_beside(frame, history.size() + margins, available, HISTORY_GAP));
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
        notifier_ = std::make_shared<FreedesktopNotifier>();
    }
    // The notifier may outlive the companion, and its service may answer later.
    notifier_->on_unheard(
        [self = QPointer<DesktopCompanion>(this)](const QString& title, const QString& message) {
            if (self) {
                self->unheard(title, message);
            }
        });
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
    const std::size_t earlier = readings.size();
    readings.insert(readings.end(), readings_.begin(), readings_.end());
    readings_ = std::move(readings);
    // Earlier runs told what their readings said; this run's readings are news, told now that
    // they can be measured against the earlier ones.
    run_out_.catch_up(std::span(readings_).first(earlier));
    for (std::size_t count = earlier + 1; count <= readings_.size(); ++count) {
        tell_run_out(count);
    }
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
    refresh_history_window();
}

void DesktopCompanion::result_applied(const ShownFigures& figures, bool balance_read,
                                      const ReadNotes& notes) {
    offline_since_.reset();
    show_figures(figures);
    take_notes(notes, balance_read);
    if (balance_read) {
        take_reading({clock_->now(), figures.balance, figures.currency});
        tell_crossing();
        // Before the file's readings are in, the pace would be measured without them.
        if (history_ready_) {
            tell_run_out(readings_.size());
        }
    }
    if (notes.topped_up && figures.top_up > 0) {
        notify(
            QString::fromStdString(top_up_question(format_money(figures.top_up, figures.currency))),
            QCoreApplication::translate(
                "Tray", "Quillmere's dashboard offers to add it to Amount Bought."));
    }
    redraw_tray();
    refresh_history_window();
}

void DesktopCompanion::account_switched(const ShownFigures& figures, bool balance_read,
                                        const ReadNotes& notes) {
    // Another account's readings tell nothing of this one's pace; its first reading starts a
    // stretch of its own in the history.
    account_switched_ = true;
    next_reading_new_account_ = true;
    readings_.clear();
    read_at_.reset();
    parts_.reset();
    available_ = true;
    if (!balance_read) {
        // Until its first reading the switch is kept in the file, so that a restart knows of it.
        if (history_ready_) {
            history_.mark_account_switch(clock_->now());
        } else {
            unmarked_switch_ = clock_->now();
        }
    }
    result_applied(figures, balance_read, notes);
}

void DesktopCompanion::figures_changed(const ShownFigures& figures) {
    show_figures(figures);
    redraw_tray();
}

void DesktopCompanion::take_notes(const ReadNotes& notes, bool balance_read) {
    // The parts belong to the balance shown: a read that stored none leaves them as they are.
    if (balance_read) {
        parts_ = notes.parts;
    }
    if (!notes.available) {
        return;
    }
    if (available_ && !*notes.available) {
        notify(QCoreApplication::translate("Tray", "⛔ Account cannot make calls"),
               QCoreApplication::translate(
                   "Tray", "DeepSeek says this account cannot make API calls at the moment."));
    }
    available_ = *notes.available;
}

void DesktopCompanion::tell_run_out(std::size_t count) {
    const auto run_out = run_out_.reading_taken(std::span(readings_).first(count));
    if (!run_out) {
        return;
    }
    const BalanceReading& reading = readings_[count - 1];
    // Around the nearest minute: a pace of 1.10 may leave 19.9999 hours.
    const auto ends = std::chrono::round<std::chrono::minutes>(
        reading.at + std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::duration<double, std::ratio<3600>>(run_out->hours)));
    const long long whole_hours = std::max(1LL, std::llround(run_out->hours));
    notify(QCoreApplication::translate("Tray", "⏳ About %1 h of balance left").arg(whole_hours),
           QCoreApplication::translate("Tray", "At %1 the %2 left runs out around %3.")
               .arg(QString::fromStdString(pace_text(run_out->per_hour, figures_.currency)),
                    qmoney(reading.balance, figures_.currency), weekday_time(ends)));
}

void DesktopCompanion::refresh_history_window() {
    if (history_window_ && history_window_->isVisible()) {
        history_window_->set_time_left(forecast());
        history_window_->refresh();
    }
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
        // Unchanged balances get a line once an hour; the file's time still says when the
        // balance was last read, for a status bar that reads only the file.
        if (!history_.record(entry)) {
            history_.mark_read(entry.at);
        }
    } else {
        waiting_.push_back(entry);
    }
}

void DesktopCompanion::refresh_failed(const ShownFigures& figures) {
    // Only the first failure in a row sets the time: after failures at 14:00 and 14:05 the tray
    // still says 14:00. The next applied result clears it.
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
    // Only notes what is new; the notification waits for tell_crossing. A further evaluation
    // before that discards the pending news.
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
        notify(QString::fromStdString(message.title), QString::fromStdString(message.text));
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
    tray_->set_account_available(available_);
    if (!figures_.configured) {
        tray_->update(0.0,
                      figures_.account_stored
                          ? QCoreApplication::translate("Tray", "Quillmere — account not verified")
                          : QCoreApplication::translate("Tray", "Quillmere — not set up yet"));
        return;
    }
    QString age;
    // Offline, the figure is as old as its reading, which may be a day older than the failure.
    if (offline_since_ && read_at_) {
        age = QCoreApplication::translate("Tray", "read %1 · offline since %2")
                  .arg(figure_age(*read_at_, clock_->now()),
                       figure_age(*offline_since_, clock_->now()));
    } else if (offline_since_) {
        age = QCoreApplication::translate("Tray", "offline since %1")
                  .arg(figure_age(*offline_since_, clock_->now()));
    } else if (read_at_) {
        age = QCoreApplication::translate("Tray", "updated %1")
                  .arg(figure_age(*read_at_, clock_->now()));
    }
    std::vector<std::string> notices;
    if (!available_) {
        notices.push_back(
            QCoreApplication::translate("Tray", "account cannot make calls").toStdString());
    }
    if (figures_.top_up > 0) {
        notices.push_back(top_up_question(format_money(figures_.top_up, figures_.currency)));
    }
    const QString pace = forecast();
    show_forecast(pace);
    tray_->update(figures_.percent,
                  QString::fromStdString(tray_tooltip(
                      figures_.balance, figures_.bought, figures_.percent, figures_.currency,
                      pace.toStdString(), age.toStdString(), parts().toStdString(), notices)));
}

void DesktopCompanion::show_forecast(const QString& pace) {
    // A screen reader reads the description: it follows every result and failure, not only a
    // hover.
    if (double_click_target_ != nullptr) {
        const QString split = parts();
        const QString details = split.isEmpty() ? pace : pace + QLatin1Char('\n') + split;
        double_click_target_->setToolTip(details);
        double_click_target_->setAccessibleDescription(details);
    }
}

QString DesktopCompanion::forecast() const {
    return QString::fromStdString(
        forecast_text(burn_rate(readings_, clock_->now()), figures_.balance, figures_.currency));
}

QString DesktopCompanion::parts() const {
    if (!parts_) {
        return {};
    }
    return QCoreApplication::translate("Tray", "paid %1 + granted %2")
        .arg(qmoney(parts_->paid, figures_.currency), qmoney(parts_->granted, figures_.currency));
}

void DesktopCompanion::notify(const QString& title, const QString& message) {
    notifier_->notify(title, message);
}

void DesktopCompanion::unheard(const QString& title, const QString& message) {
    // Someone at the window sees its banner already.
    if (window_ && window_->isActiveWindow()) {
        return;
    }
    // The window's entry in the task bar asks for attention until the window is activated, and
    // the tray until the window is next shown.
    if (window_) {
        QApplication::alert(window_);
    }
    tray_->ask_attention(title, message);
}

void DesktopCompanion::watch_window(QWidget* window) {
    window_ = window;
    window->installEventFilter(this);
}

void DesktopCompanion::show_history(QWidget* window) {
    if (!history_window_) {
        // A window of the main window's: closing the main window still ends the program.
        history_window_ = new HistoryWindow(
            history_, [clock = clock_] { return clock->now(); },
            [this] { return figures_.currency; }, window);
        history_window_->setAttribute(Qt::WA_DeleteOnClose);
        history_window_->resize(HISTORY_SIZE);
        if (window != nullptr) {
            place_beside(*history_window_, *window);
        }
    }
    history_window_->set_time_left(forecast());
    history_window_->refresh();
    history_window_->show();
    history_window_->raise();
    history_window_->activateWindow();
}

void DesktopCompanion::watch_live_balance(QWidget* widget) {
    double_click_target_ = widget;
    // What a double-click opens, Return opens from the keyboard.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
    show_forecast(forecast());
}

bool DesktopCompanion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        tray_->end_attention();
    }
    if (watched == double_click_target_ && event->type() == QEvent::MouseButtonDblClick) {
        show_history(double_click_target_->window());
        return true;
    }
    if (watched == double_click_target_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            show_history(double_click_target_->window());
            return true;
        }
    }
    // The pace moves on with the clock between results.
    if (watched == double_click_target_ && event->type() == QEvent::ToolTip) {
        show_forecast(forecast());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
