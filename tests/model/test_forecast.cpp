/*
 * Checks the pace of spend worked out from timed balance readings, and the sentence built from it,
 * without depending on the real clock. A table row gives the readings, the currency, the expected
 * sentence, the moment taken as now and, where needed, the minute at which another account begins.
 * The test body turns these into BalanceReading values and passes them through burn_rate and then
 * forecast_text. A separate test looks at the numbers from burn_rate before they are formatted.
 */
#include "model/burn_rate.h"
#include "model/forecast_text.h"

#include <QtTest>

#include <vector>

namespace quillmere {
namespace {

using std::chrono::minutes;

// A fixed moment keeps results the same on every run; row minutes are offsets from it.
const std::chrono::system_clock::time_point START{std::chrono::hours(24 * 20000)};

// Readings at the given minutes after a fixed moment, in the order given.
std::vector<BalanceReading> readings_of(const QList<QPointF>& steps) {
    const auto start = START;
    std::vector<BalanceReading> readings;
    for (const QPointF& step : steps) {
        // QPointF serves as a plain pair here. The cast drops fractions, so rows should use whole
        // minutes.
        readings.push_back({start + minutes(static_cast<int>(step.x())), step.y()});
    }
    return readings;
}

}  // namespace

class TestForecast : public QObject {
    Q_OBJECT

  private slots:
    void pace_and_time_left_data() {
        QTest::addColumn<QList<QPointF>>("steps");  // (minute, balance)
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("now");       // minute of the clock; -1: at the last reading
        QTest::addColumn<int>("switched");  // minute of a new account's first reading, or -1

        QTest::newRow("no readings") << QList<QPointF>{} << "USD"
                                     << "not enough data yet" << -1 << -1;
        QTest::newRow("one reading") << QList<QPointF>{{0, 12.5}} << "USD"
                                     << "not enough data yet" << -1 << -1;
        QTest::newRow("unmoved for less than an hour")
            << QList<QPointF>{{0, 12.5}, {30, 12.5}, {59, 12.5}} << "USD"
            << "not enough data yet" << -1 << -1;
        QTest::newRow("unmoved for an hour") << QList<QPointF>{{0, 12.5}, {60, 12.5}} << "USD"
                                             << "no spend over the last 1 h 0 min" << -1 << -1;
        // $4.05 spent in 3 hours is $1.35 an hour, and 4.50 / 1.35 is 3.33 hours, or 3 h 20 min.
        QTest::newRow("steady spend, $1.35 an hour")
            << QList<QPointF>{{0, 8.55}, {60, 7.20}, {120, 5.85}, {180, 4.50}} << "USD"
            << "≈ 3 h 20 min left at $1.35/h" << -1 << -1;
        QTest::newRow("a spend within minutes is enough")
            << QList<QPointF>{{0, 10.0}, {10, 9.75}} << "USD"
            << "≈ 6 h 30 min left at $1.50/h" << -1 << -1;
        // Counting restarts at the 24.0 reading: $2.00 in the next hour, and 22.0 / 2.00 is 11
        // hours.
        QTest::newRow("a top-up starts a new stretch, not a negative spend")
            << QList<QPointF>{{0, 5.0}, {60, 4.0}, {90, 24.0}, {150, 22.0}} << "USD"
            << "≈ 11 h 0 min left at $2.00/h" << -1 << -1;
        QTest::newRow("just topped up") << QList<QPointF>{{0, 5.0}, {60, 4.0}, {90, 24.0}} << "USD"
                                        << "not enough data yet" << -1 << -1;
        // $1.00 over six hours is 0.1667 an hour, and 9.0 divided by that is 54 hours, or 2 d 6 h.
        // The time uses the unrounded pace; dividing by the displayed 0.17 would give about 53.
        // The reading exactly six hours old still counts.
        QTest::newRow("idle hours dilute the pace")
            << QList<QPointF>{{0, 10.0}, {60, 9.0}, {360, 9.0}} << "USD"
            << "≈ 2 d 6 h left at $0.17/h" << -1 << -1;
        // The last reading is at 660, so the window opens at 300 and drops the first reading. That
        // leaves $1.00 in one hour.
        QTest::newRow("readings older than six hours are left out")
            << QList<QPointF>{{0, 30.0}, {600, 10.0}, {660, 9.0}} << "USD"
            << "≈ 9 h 0 min left at $1.00/h" << -1 << -1;
        // Six hours back from now, not from the last reading: an old spend is not today's pace.
        QTest::newRow("the six hours count back from now")
            << QList<QPointF>{{0, 30.0}, {300, 15.0}, {360, 14.0}} << "USD"
            << "≈ 14 h 0 min left at $1.00/h" << 600 << -1;
        QTest::newRow("no reading within six hours")
            << QList<QPointF>{{0, 12.0}, {60, 11.0}, {120, 10.0}} << "USD"
            << "no recent data" << 120 + 3 * 24 * 60 << -1;
        // Now is minute 421, so the window opens at 61 and the last reading, at 60, misses it by
        // one minute.
        QTest::newRow("readings from just over six hours ago")
            << QList<QPointF>{{0, 12.0}, {60, 11.0}} << "USD"
            << "no recent data" << 60 + 6 * 60 + 1 << -1;
        // 99 hours is 4 d 3 h. For CNY the dollar sign goes and the code follows the amount.
        QTest::newRow("days past two days") << QList<QPointF>{{0, 100.0}, {60, 99.0}} << "CNY"
                                            << "≈ 4 d 3 h left at $1.00 CNY/h" << -1 << -1;
        QTest::newRow("spent to nothing") << QList<QPointF>{{0, 1.0}, {30, 0.0}} << "USD"
                                          << "nothing left at $2.00/h" << -1 << -1;
        // The step from 120 back to 60 opens the new stretch, which holds only 11.0 and 10.0:
        // $1.00 in an hour.
        QTest::newRow("the clock set back an hour starts a new stretch")
            << QList<QPointF>{{0, 14.0}, {60, 13.0}, {120, 12.0}, {60, 11.0}, {120, 10.0}} << "USD"
            << "≈ 10 h 0 min left at $1.00/h" << 120 << -1;
        // $0.60 an hour throughout; set back three hours after the reading at 360, so that the
        // readings now stamped 190 and 230 follow the last one before now (180) in time.
        QTest::newRow("the clock set back past later readings starts a new stretch")
            << QList<QPointF>{{0, 20.0},   {60, 19.4},  {120, 18.8}, {180, 18.2}, {240, 17.6},
                              {300, 17.0}, {360, 16.4}, {190, 16.3}, {230, 15.9}}
            << "USD"
            << "≈ 26 h 30 min left at $0.60/h" << 230 << -1;
        // Minute 90 begins the new account and is its only reading. Without the mark, the fall
        // from 49.0 to 20.0 would look like $29.00 spent.
        QTest::newRow("another account's readings are not spend")
            << QList<QPointF>{{0, 50.0}, {60, 49.0}, {90, 20.0}} << "USD"
            << "not enough data yet" << -1 << 90;
        QTest::newRow("a new account's pace is its own")
            << QList<QPointF>{{0, 50.0}, {60, 49.0}, {90, 20.0}, {150, 19.0}} << "USD"
            << "≈ 19 h 0 min left at $1.00/h" << -1 << 90;
        // With now at 90, the reading stamped 900 is ignored; the others fall $1.50 in 1.5 hours.
        QTest::newRow("a line stamped in the future does not block what follows")
            << QList<QPointF>{{900, 20.0}, {0, 12.5}, {30, 12.0}, {60, 11.5}, {90, 11.0}} << "USD"
            << "≈ 11 h 0 min left at $1.00/h" << 90 << -1;
        QTest::newRow("a last reading stamped in the future is left out")
            << QList<QPointF>{{0, 12.0}, {60, 11.0}, {600, 11.0}} << "USD"
            << "≈ 11 h 0 min left at $1.00/h" << 60 << -1;
        // $0.01 in two hours is 0.005 an hour, too small for two decimals; 0.99 / 0.005 is 198
        // hours, or 8 d 6 h.
        QTest::newRow("half a cent an hour keeps its digits")
            << QList<QPointF>{{0, 1.0}, {120, 0.99}} << "USD"
            << "≈ 8 d 6 h left at $0.005/h" << -1 << -1;
        // 21.59 / 0.01 is 2159 hours, one short of the 2160 that make 90 days.
        QTest::newRow("just under 90 days") << QList<QPointF>{{0, 21.6}, {60, 21.59}} << "USD"
                                            << "≈ 89 d 23 h left at $0.01/h" << -1 << -1;
        QTest::newRow("beyond 90 days") << QList<QPointF>{{0, 20.0}, {300, 19.99}} << "USD"
                                        << "more than 90 days left at $0.002/h" << -1 << -1;
    }

    void pace_and_time_left() {
        QFETCH(QList<QPointF>, steps);
        QFETCH(QString, currency);
        QFETCH(QString, text);
        QFETCH(int, now);
        auto readings = readings_of(steps);
        QFETCH(int, switched);
        for (BalanceReading& reading : readings) {
            // A switched value of -1 means one minute before START, where no row has a reading, so
            // nothing is marked.
            reading.new_account = reading.at == START + minutes(switched);
        }
        // The balance comes from the last reading in list order, even one stamped after now; an
        // empty list must not reach back().
        const double balance = readings.empty() ? 0.0 : readings.back().balance;
        const auto clock =
            now >= 0 ? START + minutes(now) : (readings.empty() ? START : readings.back().at);
        QCOMPARE(QString::fromStdString(
                     forecast_text(burn_rate(readings, clock), balance, currency.toStdString())),
                 text);
    }

    void pace_is_spend_over_the_measured_hours() {
        const Pace pace = burn_rate(readings_of({{0, 20.0}, {90, 17.0}}), START + minutes(90));
        // Pace holds one of several outcomes, and get_if gives null when it is not a BurnRate, so
        // the pointer is checked before use.
        const auto* rate = std::get_if<BurnRate>(&pace);
        QVERIFY(rate != nullptr);
        // $3.00 over 90 minutes is $2.00 an hour across 1.5 hours. QCOMPARE allows doubles a tiny
        // relative difference.
        QCOMPARE(rate->spend_per_hour, 2.0);
        QCOMPARE(rate->hours_measured, 1.5);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestForecast)
#include "test_forecast.moc"
