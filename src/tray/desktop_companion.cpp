#include "tray/desktop_companion.h"

#include "dashboard/alert_message.h"
#include "history/history_window.h"
#include "model/forecast_text.h"
#include "tray/desktop_notifier.h"
#include "tray/freedesktop_notifier.h"
#include "tray/tray_tooltip.h"
#include "ui/wall_clock.h"

#include <QEvent>
#include <QWidget>

namespace quillmere {

DesktopCompanion::DesktopCompanion(TrayActions actions, std::shared_ptr<DesktopNotifier> notifier,
                                   std::filesystem::path history_file,
                                   std::shared_ptr<WallClock> clock, QObject* parent)
    : QObject(parent),
      tray_(std::make_unique<TrayIndicator>(std::move(actions))),
      notifier_(std::move(notifier)),
      clock_(std::move(clock)),
      history_(std::move(history_file)) {
    if (!notifier_) {
        notifier_ = std::make_shared<FreedesktopNotifier>(
            [tray = QPointer<TrayIndicator>(tray_.get())](const QString& title,
                                                          const QString& message) {
                if (tray) {
                    tray->show_message(title, message);
                }
            });
    }
}

DesktopCompanion::~DesktopCompanion() {
    delete history_window_;
}

void DesktopCompanion::open_history_file() {
    if (history_open_) {
        return;
    }
    history_open_ = true;
    history_.open(clock_->now());
    const auto& entries = history_.entries();
    if (entries.empty()) {
        return;
    }
    currency_ = entries.back().currency;
    balance_ = entries.back().balance;
    for (const HistoryEntry& entry : entries) {
        if (entry.currency == currency_) {
            readings_.push_back({entry.at, entry.balance});
        }
    }
}

const SpendHistory& DesktopCompanion::history() {
    open_history_file();
    return history_;
}

void DesktopCompanion::result_applied(double balance, const std::string& currency, double percent,
                                      double bought) {
    open_history_file();
    const auto now = clock_->now();
    // A change of currency makes the earlier balances incomparable.
    if (currency != currency_) {
        readings_.clear();
    }
    currency_ = currency;
    balance_ = balance;
    readings_.push_back({now, balance});
    if (balance > 0) {
        history_.append({now, balance, currency});
    }
    tray_->update(percent, QString::fromStdString(tray_tooltip(balance, bought, percent, currency,
                                                               forecast().toStdString())));
    if (notices_.balance_read(balance)) {
        // Nothing left is the whole amount used, whatever the figures say.
        const AlertMessage used_up = alert_message(100.0);
        notify(used_up.title, used_up.text);
    }
    if (history_window_ && history_window_->isVisible()) {
        history_window_->refresh();
    }
}

void DesktopCompanion::alert_evaluated(bool alert_active, bool alert_shown, const QString& title,
                                       const QString& message) {
    if (notices_.alert_evaluated(alert_active, alert_shown)) {
        notify(title, message);
    }
}

QString DesktopCompanion::forecast() const {
    return QString::fromStdString(forecast_text(burn_rate(readings_), balance_, currency_));
}

void DesktopCompanion::notify(const QString& title, const QString& message) {
    notifier_->notify(title, message);
}

void DesktopCompanion::show_history(QWidget* window) {
    open_history_file();
    if (!history_window_) {
        // A window of the main window's: closing the main window still ends the program.
        history_window_ = new HistoryWindow(
            history_, [clock = clock_] { return clock->now(); }, window);
        history_window_->setAttribute(Qt::WA_DeleteOnClose);
        history_window_->resize(560, 420);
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
    // Before the first result of the run the forecast comes from the history file, read only
    // when someone asks.
    if (watched == double_click_target_ && event->type() == QEvent::ToolTip) {
        open_history_file();
        double_click_target_->setToolTip(forecast());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
