#pragma once

#include "history/spend_history.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace quillmere {

class HistoryChart;

// A small window of its own with the balance and daily spend of the last 7 or 30 days, in the
// account's current currency; it says when readings in another currency are left out.
class HistoryWindow : public QWidget {
    Q_OBJECT
  public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    using Currency = std::function<std::string()>;

    HistoryWindow(const SpendHistory& history, Now now, Currency currency,
                  QWidget* parent = nullptr);

    // Draws the history as it is now; call when the window is opened or a reading arrives.
    void refresh();
    // The run-out forecast, shown under the chart: "≈ 3 h 20 min left at $1.35/h".
    void set_time_left(const QString& forecast);
    int days() const { return days_; }
    void set_days(int days);

  private:
    const SpendHistory& history_;
    Now now_;
    Currency currency_;
    int days_ = 7;
    HistoryChart* chart_ = nullptr;
    QLabel* left_out_ = nullptr;
    QLabel* time_left_ = nullptr;
    QPushButton* week_button_ = nullptr;
    QPushButton* month_button_ = nullptr;
};

}  // namespace quillmere
