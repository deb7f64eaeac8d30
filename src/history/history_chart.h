#pragma once

#include "history/daily_spend.h"
#include "history/spend_history.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <span>
#include <string>
#include <vector>

class QPainter;

namespace quillmere {

// The balance over the chosen days as a line, and the spend of each day as bars beneath it, in
// one currency. Days without readings leave a gap in the line; hovering a point or a bar shows
// its date and value. The line has at most a point per pixel column, whatever the readings, and
// every text is formatted when the data is set, so that a resize only places what can be seen.
class HistoryChart : public QWidget {
    Q_OBJECT
  public:
    struct Point {
        QPointF at;
        std::size_t reading = 0;  // which of the readings shown it stands for
    };
    struct Bar {
        QRectF area;
        QString text;  // "16 Dec · $1.25 spent"
    };

    explicit HistoryChart(QWidget* parent = nullptr);

    // `readings` may hold other currencies and other days; only those in `currency` within the
    // days shown are drawn. Nothing of `readings` is kept.
    void set_data(std::span<const HistoryEntry> readings, std::vector<DaySpend> days,
                  std::chrono::system_clock::time_point now, std::string currency);

    QSize sizeHint() const override { return {560, 360}; }

    // The balance line's pieces, split where a day passed without a reading, the clock was set
    // back or the account changed.
    const std::vector<std::vector<Point>>& lines() const { return lines_; }
    // "16 Dec 14:30 · $12.50"
    QString point_text(const Point& point) const;
    const std::vector<Bar>& bars() const { return bars_; }
    // The balance axis's top and bottom labels.
    const QString& balance_top() const { return balance_top_; }
    const QString& balance_bottom() const { return balance_bottom_; }
    // What hovering over `position` shows; empty over nothing.
    QString hover_text(QPoint position) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Reading {
        std::chrono::system_clock::time_point at;
        double balance = 0.0;
        bool starts_piece = false;  // the line breaks before it
    };

    // The bars' and the axis's texts, and the most spent in a day.
    void word_days();
    // The readings of the days shown, in the currency shown, marked where the line breaks.
    void take_readings(std::span<const HistoryEntry> readings);
    // The balance axis's bounds, a little beyond the lowest and highest reading.
    void scale_balance();
    void lay_out();
    // The height of both plots together, without the gap between them.
    int plot_height() const;
    QRect balance_area() const;
    QRect spend_area() const;
    // The two plots' grounds and titles, the balance line and its axis, the bars and theirs.
    void paint_areas(QPainter& painter, const QRect& balance, const QRect& spend) const;
    void paint_balance(QPainter& painter, const QRect& balance) const;
    void paint_spend(QPainter& painter, const QRect& spend) const;

    std::vector<Reading> shown_;
    double low_ = 0.0;
    double high_ = 0.0;
    std::vector<DaySpend> days_;
    double most_spend_ = 0.0;  // the most spent in one of the days
    std::chrono::system_clock::time_point now_;
    std::string currency_ = "USD";
    int margin_left_;  // room for the axis labels, set with the data
    std::vector<QString> bar_texts_;
    QString first_day_;
    QString last_day_;

    std::vector<std::vector<Point>> lines_;
    std::vector<Bar> bars_;
    QString balance_top_;
    QString balance_bottom_;
    QString spend_top_;
};

}  // namespace quillmere
