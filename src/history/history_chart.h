#pragma once

#include "history/daily_spend.h"
#include "history/spend_history.h"

#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

namespace quillmere {

// The balance over the chosen days as a line, and the spend of each day as bars beneath it.
class HistoryChart : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void set_data(std::vector<HistoryEntry> readings, std::vector<DaySpend> days,
                  std::chrono::system_clock::time_point now, std::string currency);

    QSize sizeHint() const override { return {560, 360}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<HistoryEntry> readings_;
    std::vector<DaySpend> days_;
    std::chrono::system_clock::time_point now_;
    std::string currency_ = "USD";
};

}  // namespace quillmere
