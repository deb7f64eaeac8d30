/*
 * Shows the history chart with a choice of range, a forecast line and a note on currencies left
 * out. Each change of range or call to refresh() takes the time, the currency and the entries
 * afresh, works out the daily spend and hands everything to the chart. The constructor only builds
 * the widgets, so the chart has no data until the first refresh(). The forecast is set separately
 * and is untouched by a refresh.
 */
#include "history/history_window.h"

#include "history/daily_spend.h"
#include "history/history_chart.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace quillmere {
namespace {

// The offset in force now, positive east of Greenwich: 3600 seconds at UTC+1. This one value is
// used for all the days asked for.
std::chrono::seconds local_utc_offset() {
    return std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc());
}

}  // namespace

// The history is held by reference and must outlive the window. Qt::Window keeps it a window of
// its own even when it has a parent.
HistoryWindow::HistoryWindow(const SpendHistory& history, Now now, Currency currency,
                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      now_(std::move(now)),
      currency_(std::move(currency)) {
    setObjectName(QStringLiteral("history_window"));
    setWindowTitle(QCoreApplication::translate("History", "Quillmere — History"));
    setAccessibleName(windowTitle());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* choice = new QHBoxLayout();
    week_button_ = new QPushButton(QCoreApplication::translate("History", "7 days"), this);
    week_button_->setObjectName(QStringLiteral("history_week"));
    month_button_ = new QPushButton(QCoreApplication::translate("History", "30 days"), this);
    month_button_->setObjectName(QStringLiteral("history_month"));
    // A button group is exclusive by default: checking one button unchecks the other, and a click
    // on the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    for (QPushButton* button : {week_button_, month_button_}) {
        button->setCheckable(true);
        button->setProperty("role", QStringLiteral("range"));
        button->setAccessibleName(button->text());
        group->addButton(button);
        choice->addWidget(button);
    }
    choice->addStretch(1);
    week_button_->setChecked(true);
    // Connected to clicked, which setChecked() does not emit, so set_days() can set the buttons
    // without calling itself again.
    connect(week_button_, &QPushButton::clicked, this, [this] { set_days(7); });
    connect(month_button_, &QPushButton::clicked, this, [this] { set_days(30); });
    column->addLayout(choice);

    chart_ = new HistoryChart(this);
    column->addWidget(chart_, 1);
    time_left_ = new QLabel(this);
    time_left_->setObjectName(QStringLiteral("history_time_left"));
    time_left_->setWordWrap(true);
    column->addWidget(time_left_);
    left_out_ = new QLabel(this);
    left_out_->setObjectName(QStringLiteral("history_left_out"));
    left_out_->hide();
    column->addWidget(left_out_);

    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void HistoryWindow::set_days(int days) {
    days_ = days;
    // The exclusive group ignores unchecking its checked button; checking the other one is what
    // releases it. Going from 7 to 30, the first call changes nothing and the second switches
    // both.
    week_button_->setChecked(days == 7);
    month_button_->setChecked(days == 30);
    refresh();
}

void HistoryWindow::set_time_left(const QString& forecast) {
    time_left_->setText(QCoreApplication::translate("History", "Forecast: %1").arg(forecast));
    time_left_->setAccessibleName(time_left_->text());
}

void HistoryWindow::refresh() {
    // Read once, so that the days, the note on other currencies and the chart's right edge all
    // agree on the same moment.
    const auto now = now_();
    const auto& entries = history_.entries();
    const std::string currency = currency_();
    std::vector<DaySpend> days = daily_spend(entries, currency, now, days_, local_utc_offset());
    // Only readings within the days shown are left out of this chart.
    const auto first_day = days.empty() ? now : days.front().day_start;
    std::vector<std::string> other_codes;
    for (const HistoryEntry& entry : entries) {
        // The same time bounds as the chart uses for its readings. Each code is listed once, in
        // the order it first appears.
        if (entry.currency != currency && entry.at >= first_day && entry.at <= now &&
            std::find(other_codes.begin(), other_codes.end(), entry.currency) ==
                other_codes.end()) {
            other_codes.push_back(entry.currency);
        }
    }
    // The days are moved away here, so first_day has to be taken from them earlier. The entries go
    // in unfiltered, as the chart picks its own.
    chart_->set_data(entries, std::move(days), now, currency);
    QStringList others;
    for (const std::string& code : other_codes) {
        others.append(QString::fromStdString(code));
    }
    left_out_->setText(
        QCoreApplication::translate("History", "Readings in %1 are left out: this chart is in %2.")
            .arg(others.join(QStringLiteral(", ")), QString::fromStdString(currency)));
    left_out_->setAccessibleName(left_out_->text());
    // The text is set even when no code was found, but the label is then hidden. With EUR readings
    // beside a USD chart it names EUR as left out.
    left_out_->setVisible(!others.isEmpty());
}

}  // namespace quillmere
