#include "history/daily_spend.h"
#include "history/history_chart.h"

#include <QtTest>

#include <ctime>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

}  // namespace

class TestHistoryChart : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    void init() { chart_.resize(560, 360); }

    void only_the_current_currency_is_drawn() {
        const std::vector<HistoryEntry> readings{
            {NOW - 3h, 90.0, "CNY"}, {NOW - 2h, 20.0, "USD"}, {NOW - 1h, 10.0, "USD"}};
        show(readings, "USD");
        QCOMPARE(chart_.lines().size(), std::size_t{1});
        QCOMPARE(chart_.lines()[0].size(), std::size_t{2});
        // 20 and 10 with a tenth of their span and a cent on either side.
        QCOMPARE(chart_.balance_top(), QStringLiteral("$21.01"));
        QCOMPARE(chart_.balance_bottom(), QStringLiteral("$8.99"));
    }

    void a_single_reading_is_a_point_with_its_value() {
        show({{NOW - 2h, 12.5, "CNY"}}, "CNY");
        QCOMPARE(chart_.lines().size(), std::size_t{1});
        QCOMPARE(chart_.lines()[0].size(), std::size_t{1});
        const QPoint at = chart_.lines()[0][0].at.toPoint();
        QCOMPARE(chart_.hover_text(at + QPoint(2, 1)), QStringLiteral("16 Dec 10:00 · ¥12.50"));
    }

    void days_without_readings_are_gaps_data() {
        QTest::addColumn<QList<int>>("hours_back");
        QTest::addColumn<QList<int>>("pieces");  // readings per piece of the line
        QTest::newRow("every day") << QList<int>{60, 36, 12} << QList<int>{3};
        QTest::newRow("a day left out") << QList<int>{84, 36, 12} << QList<int>{1, 2};
        QTest::newRow("clock set back") << QList<int>{10, 5, 8, 3} << QList<int>{2, 2};
    }

    void days_without_readings_are_gaps() {
        QFETCH(QList<int>, hours_back);
        QFETCH(QList<int>, pieces);
        std::vector<HistoryEntry> readings;
        double balance = 30.0;
        for (const int back : hours_back) {
            readings.push_back({NOW - std::chrono::hours(back), balance, "USD"});
            balance -= 1.0;
        }
        show(readings, "USD");
        QList<int> drawn;
        for (const auto& piece : chart_.lines()) {
            drawn.append(static_cast<int>(piece.size()));
        }
        QCOMPARE(drawn, pieces);
    }

    void hovering_a_bar_shows_its_day_and_spend() {
        show({{NOW - 30h, 20.0, "USD"}, {NOW - 26h, 18.75, "USD"}, {NOW - 1h, 18.0, "USD"}}, "USD");
        QCOMPARE(chart_.bars().size(), std::size_t{7});
        const QRectF yesterday = chart_.bars()[5].area;
        QCOMPARE(chart_.hover_text(yesterday.center().toPoint()),
                 QStringLiteral("15 Dec · $1.25 spent"));
        QCOMPARE(chart_.hover_text(QPoint(2, 2)), QString());
    }

  private:
    void show(const std::vector<HistoryEntry>& readings, const std::string& currency) {
        chart_.set_data(readings, daily_spend(readings, currency, NOW, 7, 0s), NOW, currency);
    }

    HistoryChart chart_;
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestHistoryChart)
#include "test_history_chart.moc"
