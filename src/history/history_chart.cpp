/*
 * Draws a balance line over daily spend bars and answers hovering with the value under the
 * pointer. Data comes in through set_data, which words the labels, picks the readings, scales the
 * axis and widens the left margin, in that order, before lay_out turns it all into pixel
 * positions. Painting and hovering only read those stored positions, so both must follow a layout
 * made from the same data and size. A resize repeats the layout alone. With no days set, only the
 * background is painted.
 */
#include "history/history_chart.h"

#include "model/money_format.h"
#include "ui/local_time.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

using Clock = std::chrono::system_clock;

// The least room left of the plot, for the axis labels; wider labels widen it.
constexpr int MARGIN_LEFT = 64;
// Between an axis label and the plot, and left of the widest label.
constexpr int LABEL_GAP = 6;
constexpr int LABEL_PIXEL_SIZE = 11;
constexpr int MARGIN_RIGHT = 16;
// Holds the "Balance" title above the upper plot.
constexpr int MARGIN_TOP = 24;
// Holds the "Spend per day" title between the two plots.
constexpr int GAP = 34;
// Holds the first and last day under the bars.
constexpr int MARGIN_BOTTOM = 26;
constexpr double POINT_RADIUS = 3.0;
// How near the pointer must come to a point for its tooltip.
constexpr double HOVER_REACH = 8.0;

// Used both to measure the axis labels in set_data and to paint them: if the two fonts differed,
// the measured margin would no longer fit the text.
QFont label_font(const QWidget& chart) {
    QFont small = chart.font();
    small.setPixelSize(LABEL_PIXEL_SIZE);
    return small;
}

QString money(double amount, const std::string& currency) {
    return QString::fromStdString(format_money(amount, currency));
}

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent), margin_left_(MARGIN_LEFT) {
    setObjectName(QStringLiteral("history_chart"));
    setAccessibleName(QCoreApplication::translate("History", "Balance and daily spend"));
    setMinimumSize(420, 280);
    setMouseTracking(true);
}

void HistoryChart::set_data(std::span<const HistoryEntry> readings, std::vector<DaySpend> days,
                            Clock::time_point now, std::string currency) {
    days_ = std::move(days);
    now_ = now;
    // Set before word_days() and the steps after it, which format their amounts and choose
    // readings by it.
    currency_ = std::move(currency);
    // low_ and high_ may keep their old values here: they are read only while shown_ has readings,
    // and scale_balance() has then set them anew.
    shown_.clear();
    bar_texts_.clear();
    balance_top_.clear();
    balance_bottom_.clear();
    spend_top_.clear();
    first_day_.clear();
    last_day_.clear();

    word_days();
    take_readings(readings);
    scale_balance();
    // An account in another currency than dollars has its code beside each figure.
    const QFontMetrics metrics(label_font(*this));
    int widest = 0;
    for (const QString* label : {&balance_top_, &balance_bottom_, &spend_top_}) {
        widest = std::max(widest, metrics.horizontalAdvance(*label));
    }
    // One gap goes on each side of the widest label. A label 60 pixels wide gives 60 + 12 = 72;
    // one of 52 or less leaves the margin at 64. This must come before lay_out(), whose plot areas
    // start at the margin.
    margin_left_ = std::max(MARGIN_LEFT, widest + 2 * LABEL_GAP);
    lay_out();
    update();
}

void HistoryChart::word_days() {
    double total = 0.0;
    most_spend_ = 0.0;
    const QString day_format = QCoreApplication::translate("History", "d MMM");
    for (const DaySpend& day : days_) {
        total += day.spend;
        most_spend_ = std::max(most_spend_, day.spend);
        // One text per day in the order of days_, since lay_out() pairs bars and texts by index.
        bar_texts_.push_back(
            QCoreApplication::translate("History", "%1 · %2 spent")
                .arg(local_time(day.day_start).toString(day_format), money(day.spend, currency_)));
    }
    const int day_count = static_cast<int>(days_.size());
    setAccessibleDescription(
        QCoreApplication::translate("History", "%n days, spent %1", "", day_count)
            .arg(money(total, currency_)));
    // Without days the three labels stay empty, as set_data() cleared them; front() and back()
    // need at least one day.
    if (!days_.empty()) {
        spend_top_ = money(most_spend_, currency_);
        first_day_ = local_time(days_.front().day_start).toString(day_format);
        last_day_ = local_time(days_.back().day_start).toString(day_format);
    }
}

void HistoryChart::take_readings(std::span<const HistoryEntry> readings) {
    if (days_.empty()) {
        return;
    }
    const auto start = days_.front().day_start;
    // Counts whole blocks of 24 hours from the start of the first day shown, so the first day is
    // 0.
    const auto day_of = [&](Clock::time_point at) {
        return std::chrono::floor<std::chrono::days>(at - start).count();
    };
    // The last reading accepted, not the last one looked at: skipped readings neither join nor
    // break the line by their time. It points into the caller's readings and is used only during
    // this call.
    const HistoryEntry* before = nullptr;
    for (const HistoryEntry& entry : readings) {
        if (entry.at < start || entry.at > now_ || entry.currency != currency_) {
            continue;
        }
        // A whole day without a reading, the clock set back or another account: the line
        // breaks.
        const bool starts_piece = before == nullptr || entry.at < before->at || entry.new_account ||
                                  day_of(entry.at) - day_of(before->at) >= 2;
        // The gap is judged by day numbers, not by hours. Readings at 23:00 on day 0 and 01:00 on
        // day 2 are split though only 26 hours apart, while 00:30 on day 0 and 23:30 on day 1 stay
        // joined.
        shown_.push_back({entry.at, entry.balance, starts_piece});
        before = &entry;
    }
}

void HistoryChart::scale_balance() {
    if (shown_.empty()) {
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        shown_.begin(), shown_.end(),
        [](const Reading& a, const Reading& b) { return a.balance < b.balance; });
    // The added 0.01 keeps the axis from having no height when all balances are equal, as
    // lay_out() divides by high_ - low_. Balances from 10 to 12 give a pad of 0.21 and an axis
    // from 9.79 to 12.21. The lower bound stops at zero.
    const double pad = (highest->balance - lowest->balance) * 0.1 + 0.01;
    low_ = std::max(0.0, lowest->balance - pad);
    high_ = highest->balance + pad;
    balance_top_ = money(high_, currency_);
    balance_bottom_ = money(low_, currency_);
}

int HistoryChart::plot_height() const {
    return height() - MARGIN_TOP - GAP - MARGIN_BOTTOM;
}

QRect HistoryChart::balance_area() const {
    const int plot_width = width() - margin_left_ - MARGIN_RIGHT;
    // Multiplied before dividing, so that whole numbers lose less. At the least height of 280 the
    // plots share 196 pixels: 117 for the balance and the remaining 79 for the spend.
    return {margin_left_, MARGIN_TOP, plot_width, plot_height() * 3 / 5};
}

QRect HistoryChart::spend_area() const {
    const QRect above = balance_area();
    return {margin_left_, above.bottom() + GAP, above.width(), plot_height() - above.height()};
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out();
}

QString HistoryChart::point_text(const Point& point) const {
    // The point holds an index into the current readings, so it must come from the layout of the
    // latest set_data(); with fewer readings since then, at() may throw.
    const Reading& reading = shown_.at(point.reading);
    return local_time(reading.at).toString(QCoreApplication::translate("History", "d MMM HH:mm")) +
           QStringLiteral(" · ") + money(reading.balance, currency_);
}

// Rebuilds the line and the bars from the stored data for the present size. Pointers and
// references into lines_ or bars_ do not outlive it.
void HistoryChart::lay_out() {
    lines_.clear();
    bars_.clear();
    if (days_.empty()) {
        return;
    }
    const QRect balance = balance_area();
    const auto start = days_.front().day_start;
    const double span_ms = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start).count());
    // When now is the very start of the first day the span is zero, and there is no time scale to
    // divide by.
    if (!shown_.empty() && span_ms > 0) {
        // The left edge is the start of the first day and the right edge is now. With a plot 480
        // pixels wide from x = 64 and a span of 6.5 days, a reading 3.25 days in lands at x = 304.
        const double x_scale = balance.width() / span_ms;
        const double y_scale = balance.height() / (high_ - low_);
        // This first value is never compared: the first reading shown starts a piece, which also
        // ensures that lines_.back() exists for those after it.
        long long column = 0;
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            const Reading& reading = shown_[i];
            const double ms = static_cast<double>(
                std::chrono::duration_cast<std::chrono::milliseconds>(reading.at - start).count());
            // Screen y grows downwards, so a higher balance is subtracted further from the bottom
            // edge.
            const QPointF at(balance.left() + ms * x_scale,
                             balance.bottom() - (reading.balance - low_) * y_scale);
            const auto reading_column = static_cast<long long>(std::floor(at.x()));
            // Checked before the column, so a new piece gets its own point even in the pixel
            // column where the last piece ended.
            if (reading.starts_piece) {
                lines_.emplace_back();
            } else if (reading_column == column) {
                // One point per pixel column: the latest reading in it stands for the others.
                lines_.back().back() = {at, i};
                continue;
            }
            column = reading_column;
            lines_.back().push_back({at, i});
        }
    }

    const QRect spend = spend_area();
    // Each day gets an equal slot, with the bar in its middle 70 %. Thirty days on 480 pixels make
    // slots of 16, with bars 11.2 wide and 2.4 free on either side.
    const double slot = static_cast<double>(spend.width()) / static_cast<double>(days_.size());
    for (std::size_t i = 0; i < days_.size(); ++i) {
        // When nothing was spent on any day the bars get no height, rather than a division by
        // zero.
        const double share = most_spend_ > 0 ? days_[i].spend / most_spend_ : 0.0;
        // The 4 pixels held back keep the tallest bar just below the plot's top border.
        const double bar_height = share * (spend.height() - 4);
        bars_.push_back({QRectF(spend.left() + slot * static_cast<double>(i) + slot * 0.15,
                                spend.bottom() - bar_height, slot * 0.7, bar_height),
                         bar_texts_[i]});
    }
}

// Points are tried before bars. The reach shrinks to each nearer point found, so the closest one
// wins, and of two equally close the later one.
QString HistoryChart::hover_text(QPoint position) const {
    const Point* nearest = nullptr;
    double distance = HOVER_REACH;
    for (const auto& line : lines_) {
        for (const Point& point : line) {
            const double away =
                std::hypot(point.at.x() - position.x(), point.at.y() - position.y());
            if (away <= distance) {
                distance = away;
                nearest = &point;
            }
        }
    }
    if (nearest != nullptr) {
        return point_text(*nearest);
    }
    const QRect spend = spend_area();
    for (const Bar& bar : bars_) {
        // The whole column of a day answers, also above a short bar.
        if (position.x() >= bar.area.left() && position.x() <= bar.area.right() &&
            position.y() >= spend.top() && position.y() <= spend.bottom()) {
            return bar.text;
        }
    }
    return {};
}

bool HistoryChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = hover_text(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            // An ignored tooltip event goes on to the parent widget, though true is returned.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(qstr(ocean::bg)));
    if (days_.empty()) {
        return;
    }
    const QRect balance = balance_area();
    const QRect spend = spend_area();
    painter.setFont(label_font(*this));
    paint_areas(painter, balance, spend);
    paint_balance(painter, balance);
    paint_spend(painter, spend);
}

void HistoryChart::paint_areas(QPainter& painter, const QRect& balance, const QRect& spend) const {
    const QColor border = QColor(qstr(ocean::glass_border));
    for (const QRect& area : {balance, spend}) {
        painter.fillRect(area, QColor(qstr(ocean::glass)));
        painter.setPen(border);
        painter.drawRect(area);
    }
    painter.setPen(QColor(qstr(ocean::text_dim)));
    painter.drawText(QRect(margin_left_, 2, balance.width(), MARGIN_TOP - 4),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("History", "Balance"));
    painter.drawText(QRect(margin_left_, balance.bottom() + 8, balance.width(), GAP - 10),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("History", "Spend per day"));
}

void HistoryChart::paint_balance(QPainter& painter, const QRect& balance) const {
    const QColor dim = QColor(qstr(ocean::text_dim));
    // There may be days and bars without a line; the balance axis has no labels then, so this
    // returns before they are drawn.
    if (lines_.empty()) {
        painter.setPen(dim);
        painter.drawText(balance, Qt::AlignCenter,
                         QCoreApplication::translate("History", "No readings yet"));
        return;
    }
    const QColor accent = QColor(qstr(ocean::accent));
    painter.setPen(QPen(accent, 2));
    for (const auto& line : lines_) {
        if (line.size() > 1) {
            QPainterPath path;
            path.moveTo(line.front().at);
            for (const Point& point : line) {
                path.lineTo(point.at);
            }
            painter.drawPath(path);
        }
    }
    // The brush is set only after the paths are drawn, because drawPath() also fills a path with
    // the current brush and would colour the shape between the line and its chord.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    for (const auto& line : lines_) {
        // A reading with no neighbour on its line would otherwise not show at all.
        if (line.size() == 1) {
            painter.drawEllipse(line.front().at, POINT_RADIUS + 1, POINT_RADIUS + 1);
        }
    }
    // A lone reading on the whole chart has its balance written above it, as there is no line to
    // read it from.
    if (lines_.size() == 1 && lines_.front().size() == 1) {
        const Point& only = lines_.front().front();
        painter.setPen(accent);
        painter.drawText(QRectF(only.at.x() - 80, only.at.y() - 22, 160, 16), Qt::AlignCenter,
                         money(shown_.at(only.reading).balance, currency_));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dim);
    // The box ends one gap short of the plot, and the margin set in set_data() leaves room in it
    // for the widest label.
    painter.drawText(QRect(0, balance.top() - 6, margin_left_ - LABEL_GAP, 14),
                     Qt::AlignRight | Qt::AlignVCenter, balance_top_);
    painter.drawText(QRect(0, balance.bottom() - 8, margin_left_ - LABEL_GAP, 14),
                     Qt::AlignRight | Qt::AlignVCenter, balance_bottom_);
}

void HistoryChart::paint_spend(QPainter& painter, const QRect& spend) const {
    const QColor bar_colour = QColor(qstr(ocean::session_amount));
    for (const Bar& bar : bars_) {
        painter.fillRect(bar.area, bar_colour);
    }
    painter.setPen(QColor(qstr(ocean::text_dim)));
    painter.drawText(QRect(0, spend.top() - 6, margin_left_ - LABEL_GAP, 14),
                     Qt::AlignRight | Qt::AlignVCenter, spend_top_);
    // First and last day under the bars.
    const QRect labels(margin_left_, spend.bottom() + 4, spend.width(), MARGIN_BOTTOM - 6);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, first_day_);
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, last_day_);
}

}  // namespace quillmere
