#pragma once

#include "history/daily_spend.h"
#include "history/spend_history.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

namespace quillmere {

// The balance over the chosen days as a line, and the spend of each day as bars beneath it, in
// one currency. Days without readings leave a gap in the line; hovering a point or a bar shows
// its date and value.
class HistoryChart : public QWidget {
    Q_OBJECT
  public:
    struct Point {
        QPointF at;
        QString text;  // "16 Dec 14:30 · $12.50"
    };
    struct Bar {
        QRectF area;
        QString text;  // "16 Dec · $1.25 spent"
    };

    explicit HistoryChart(QWidget* parent = nullptr);

    // `readings` may hold other currencies; only those in `currency` are drawn.
    void set_data(std::vector<HistoryEntry> readings, std::vector<DaySpend> days,
                  std::chrono::system_clock::time_point now, std::string currency);

    QSize sizeHint() const override { return {560, 360}; }

    // The balance line's pieces, split where a day passed without a reading.
    const std::vector<std::vector<Point>>& lines() const { return lines_; }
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
    void lay_out();
    QRect balance_area() const;
    QRect spend_area() const;

    std::vector<HistoryEntry> readings_;
    std::vector<DaySpend> days_;
    std::chrono::system_clock::time_point now_;
    std::string currency_ = "USD";

    std::vector<std::vector<Point>> lines_;
    std::vector<Bar> bars_;
    QString balance_top_;
    QString balance_bottom_;
    QString spend_top_;
};

}  // namespace quillmere
