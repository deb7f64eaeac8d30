#include "model/burn_rate.h"
#include "model/forecast_text.h"

#include <QtTest>

#include <vector>

namespace quillmere {
namespace {

using std::chrono::minutes;

const std::chrono::system_clock::time_point START{std::chrono::hours(24 * 20000)};

// Readings at the given minutes after a fixed moment, in the order given.
std::vector<BalanceReading> readings_of(const QList<QPointF>& steps) {
    const auto start = START;
    std::vector<BalanceReading> readings;
    for (const QPointF& step : steps) {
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
        QTest::addColumn<int>("now");  // minute of the clock; -1: at the last reading

        QTest::newRow("no readings") << QList<QPointF>{} << "USD"
                                     << "not enough data yet" << -1;
        QTest::newRow("one reading") << QList<QPointF>{{0, 12.5}} << "USD"
                                     << "not enough data yet" << -1;
        QTest::newRow("unmoved for less than an hour")
            << QList<QPointF>{{0, 12.5}, {30, 12.5}, {59, 12.5}} << "USD"
            << "not enough data yet" << -1;
        QTest::newRow("unmoved for an hour") << QList<QPointF>{{0, 12.5}, {60, 12.5}} << "USD"
                                             << "no spend over the last 1 h 0 min" << -1;
        QTest::newRow("steady spend, $1.35 an hour")
            << QList<QPointF>{{0, 8.55}, {60, 7.20}, {120, 5.85}, {180, 4.50}} << "USD"
            << "≈ 3 h 20 min left at $1.35/h" << -1;
        QTest::newRow("a spend within minutes is enough")
            << QList<QPointF>{{0, 10.0}, {10, 9.75}} << "USD"
            << "≈ 6 h 30 min left at $1.50/h" << -1;
        QTest::newRow("a top-up starts a new stretch, not a negative spend")
            << QList<QPointF>{{0, 5.0}, {60, 4.0}, {90, 24.0}, {150, 22.0}} << "USD"
            << "≈ 11 h 0 min left at $2.00/h" << -1;
        QTest::newRow("just topped up") << QList<QPointF>{{0, 5.0}, {60, 4.0}, {90, 24.0}} << "USD"
                                        << "not enough data yet" << -1;
        QTest::newRow("idle hours dilute the pace")
            << QList<QPointF>{{0, 10.0}, {60, 9.0}, {360, 9.0}} << "USD"
            << "≈ 2 d 6 h left at $0.17/h" << -1;
        QTest::newRow("readings older than six hours are left out")
            << QList<QPointF>{{0, 30.0}, {600, 10.0}, {660, 9.0}} << "USD"
            << "≈ 9 h 0 min left at $1.00/h" << -1;
        QTest::newRow("days past two days") << QList<QPointF>{{0, 100.0}, {60, 99.0}} << "CNY"
                                            << "≈ 4 d 3 h left at ¥1.00/h" << -1;
        QTest::newRow("spent to nothing") << QList<QPointF>{{0, 1.0}, {30, 0.0}} << "USD"
                                          << "nothing left at $2.00/h" << -1;
        QTest::newRow("the clock set back an hour starts a new stretch")
            << QList<QPointF>{{0, 14.0}, {60, 13.0}, {120, 12.0}, {60, 11.0}, {120, 10.0}} << "USD"
            << "≈ 10 h 0 min left at $1.00/h" << 120;
        QTest::newRow("a line stamped in the future does not block what follows")
            << QList<QPointF>{{900, 20.0}, {0, 12.5}, {30, 12.0}, {60, 11.5}, {90, 11.0}} << "USD"
            << "≈ 11 h 0 min left at $1.00/h" << 90;
        QTest::newRow("a last reading stamped in the future is left out")
            << QList<QPointF>{{0, 12.0}, {60, 11.0}, {600, 11.0}} << "USD"
            << "≈ 11 h 0 min left at $1.00/h" << 60;
        QTest::newRow("half a cent an hour keeps its digits")
            << QList<QPointF>{{0, 1.0}, {120, 0.99}} << "USD"
            << "≈ 8 d 6 h left at $0.005/h" << -1;
        QTest::newRow("just under 90 days") << QList<QPointF>{{0, 21.6}, {60, 21.59}} << "USD"
                                            << "≈ 89 d 23 h left at $0.01/h" << -1;
        QTest::newRow("beyond 90 days") << QList<QPointF>{{0, 20.0}, {300, 19.99}} << "USD"
                                        << "more than 90 days left at $0.002/h" << -1;
    }

    void pace_and_time_left() {
        QFETCH(QList<QPointF>, steps);
        QFETCH(QString, currency);
        QFETCH(QString, text);
        QFETCH(int, now);
        const auto readings = readings_of(steps);
        const double balance = readings.empty() ? 0.0 : readings.back().balance;
        const auto clock =
            now >= 0 ? START + minutes(now) : (readings.empty() ? START : readings.back().at);
        QCOMPARE(QString::fromStdString(
                     forecast_text(burn_rate(readings, clock), balance, currency.toStdString())),
                 text);
    }

    void pace_is_spend_over_the_measured_hours() {
        const auto rate = burn_rate(readings_of({{0, 20.0}, {90, 17.0}}), START + minutes(90));
        QVERIFY(rate.has_value());
        QCOMPARE(rate->spend_per_hour, 2.0);
        QCOMPARE(rate->hours_measured, 1.5);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestForecast)
#include "test_forecast.moc"
