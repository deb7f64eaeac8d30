#include "history/history_window.h"

#include "history/daily_spend.h"
#include "history/history_chart.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillmere {
namespace {

std::chrono::seconds local_utc_offset() {
    return std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc());
}

}  // namespace

HistoryWindow::HistoryWindow(const SpendHistory& history, Now now, QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), now_(std::move(now)) {
    setObjectName(QStringLiteral("history_window"));
    setWindowTitle(QStringLiteral("Quillmere — History"));
    setAccessibleName(windowTitle());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* choice = new QHBoxLayout();
    week_button_ = new QPushButton(QStringLiteral("7 days"), this);
    week_button_->setObjectName(QStringLiteral("history_week"));
    month_button_ = new QPushButton(QStringLiteral("30 days"), this);
    month_button_->setObjectName(QStringLiteral("history_month"));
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
    connect(week_button_, &QPushButton::clicked, this, [this] { set_days(7); });
    connect(month_button_, &QPushButton::clicked, this, [this] { set_days(30); });
    column->addLayout(choice);

    chart_ = new HistoryChart(this);
    column->addWidget(chart_, 1);

    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void HistoryWindow::set_days(int days) {
    days_ = days;
    week_button_->setChecked(days == 7);
    month_button_->setChecked(days == 30);
    refresh();
}

void HistoryWindow::refresh() {
    const auto now = now_();
    const auto& entries = history_.entries();
    const std::string currency = entries.empty() ? "USD" : entries.back().currency;
    chart_->set_data(entries, daily_spend(entries, now, days_, local_utc_offset()), now, currency);
}

}  // namespace quillmere
