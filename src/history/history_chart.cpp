#include "history/history_chart.h"

#include "model/forecast_text.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillmere {
namespace {

constexpr int MARGIN_LEFT = 64;
constexpr int MARGIN_RIGHT = 16;
constexpr int MARGIN_TOP = 24;
constexpr int GAP = 34;
constexpr int MARGIN_BOTTOM = 26;

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history_chart"));
    setAccessibleName(QStringLiteral("Balance and daily spend"));
    setMinimumSize(420, 280);
}

void HistoryChart::set_data(std::vector<HistoryEntry> readings, std::vector<DaySpend> days,
                            std::chrono::system_clock::time_point now, std::string currency) {
    readings_ = std::move(readings);
    days_ = std::move(days);
    now_ = now;
    currency_ = std::move(currency);
    double total = 0.0;
    for (const DaySpend& day : days_) {
        total += day.spend;
    }
    setAccessibleDescription(QString::fromStdString(std::to_string(days_.size()) + " days, spent " +
                                                    currency_symbol(currency_) +
                                                    QString::number(total, 'f', 2).toStdString()));
    update();
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(qstr(ocean::bg)));
    if (days_.empty()) {
        return;
    }
    const QString symbol = QString::fromStdString(currency_symbol(currency_));
    const int plot_width = width() - MARGIN_LEFT - MARGIN_RIGHT;
    const int plot_height = height() - MARGIN_TOP - GAP - MARGIN_BOTTOM;
    const QRect balance_area(MARGIN_LEFT, MARGIN_TOP, plot_width, plot_height * 3 / 5);
    const QRect spend_area(MARGIN_LEFT, balance_area.bottom() + GAP, plot_width,
                           plot_height - balance_area.height());

    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    const QColor dim = QColor(qstr(ocean::text_dim));
    const QColor border = QColor(qstr(ocean::glass_border));
    for (const QRect& area : {balance_area, spend_area}) {
        painter.fillRect(area, QColor(qstr(ocean::glass)));
        painter.setPen(border);
        painter.drawRect(area);
    }
    painter.setPen(dim);
    painter.drawText(QRect(MARGIN_LEFT, 2, plot_width, MARGIN_TOP - 4),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Balance"));
    painter.drawText(QRect(MARGIN_LEFT, balance_area.bottom() + 8, plot_width, GAP - 10),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Spend per day"));

    // Balance line over the whole span of days.
    const auto start = days_.front().day_start;
    const double span_ms = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start).count());
    std::vector<const HistoryEntry*> shown;
    double low = 0.0;
    double high = 0.0;
    for (const HistoryEntry& entry : readings_) {
        if (entry.at >= start && entry.at <= now_ && entry.currency == currency_) {
            low = shown.empty() ? entry.balance : std::min(low, entry.balance);
            high = shown.empty() ? entry.balance : std::max(high, entry.balance);
            shown.push_back(&entry);
        }
    }
    if (!shown.empty() && span_ms > 0) {
        low = std::max(0.0, low - (high - low) * 0.1 - 0.01);
        high = high + (high - low) * 0.1 + 0.01;
        const auto x_of = [&](std::chrono::system_clock::time_point at) {
            const double ms = static_cast<double>(
                std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count());
            return balance_area.left() + ms / span_ms * balance_area.width();
        };
        const auto y_of = [&](double balance) {
            return balance_area.bottom() - (balance - low) / (high - low) * balance_area.height();
        };
        QPainterPath line;
        line.moveTo(x_of(shown.front()->at), y_of(shown.front()->balance));
        for (const HistoryEntry* entry : shown) {
            line.lineTo(x_of(entry->at), y_of(entry->balance));
        }
        painter.setPen(QPen(QColor(qstr(ocean::accent)), 2));
        painter.drawPath(line);
        painter.setPen(dim);
        painter.drawText(QRect(0, balance_area.top() - 6, MARGIN_LEFT - 6, 14),
                         Qt::AlignRight | Qt::AlignVCenter, symbol + QString::number(high, 'f', 2));
        painter.drawText(QRect(0, balance_area.bottom() - 8, MARGIN_LEFT - 6, 14),
                         Qt::AlignRight | Qt::AlignVCenter, symbol + QString::number(low, 'f', 2));
    } else {
        painter.setPen(dim);
        painter.drawText(balance_area, Qt::AlignCenter, QStringLiteral("No readings yet"));
    }

    // Spend bars, one per day.
    double most = 0.0;
    for (const DaySpend& day : days_) {
        most = std::max(most, day.spend);
    }
    const double slot = static_cast<double>(spend_area.width()) / static_cast<double>(days_.size());
    const QColor bar = QColor(qstr(ocean::session_amount));
    for (std::size_t i = 0; i < days_.size(); ++i) {
        const double share = most > 0 ? days_[i].spend / most : 0.0;
        const double bar_height = share * (spend_area.height() - 4);
        const QRectF column(spend_area.left() + slot * static_cast<double>(i) + slot * 0.15,
                            spend_area.bottom() - bar_height, slot * 0.7, bar_height);
        painter.fillRect(column, bar);
    }
    painter.setPen(dim);
    painter.drawText(QRect(0, spend_area.top() - 6, MARGIN_LEFT - 6, 14),
                     Qt::AlignRight | Qt::AlignVCenter, symbol + QString::number(most, 'f', 2));
    // First and last day under the bars.
    const auto day_text = [](std::chrono::system_clock::time_point at) {
        return QDateTime::fromMSecsSinceEpoch(
                   std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                       .count())
            .toString(QStringLiteral("d MMM"));
    };
    const QRect labels(MARGIN_LEFT, spend_area.bottom() + 4, plot_width, MARGIN_BOTTOM - 6);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, day_text(days_.front().day_start));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, day_text(days_.back().day_start));
}

}  // namespace quillmere
