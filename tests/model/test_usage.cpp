/*
 * Checks the figures derived from a prepaid balance: money used in the session, percent used
 * overall, the token estimates for both, and how tokens and percentages are presented. Two
 * subtractions drive the estimates: the amount bought less the balance gives overall use, and the
 * starting balance less the balance gives session use. Either result is divided by the effective
 * rate to get tokens, so these expectations also depend on the default prices. Calibrated top-ups
 * take the place of the amount bought, and their locked rate the place of the blended one.
 */
#include "model/usage.h"

#include "support/settings_from.h"

#include <QtTest>

#include <limits>

namespace quillmere {
using testing::settings_from;

class TestUsage : public QObject {
    Q_OBJECT

  private slots:
    void usage_figures_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<double>("used_session");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("session_tokens");
        QTest::addColumn<qint64>("overall_tokens");

        // At the default rate of 0.38675/M.
        QTest::newRow("a third used, baseline at the amount bought")
            << QByteArray(R"({"spend_allocation": 15, "current_balance": 10})") << 5.0 << 100.0 / 3
            << qint64(12928248) << qint64(12928248);
        // Only the session figures move with the starting balance: 12 - 10 = 2 gives 5171299
        // tokens, while percent and overall still count from 15.
        QTest::newRow("session counts from its own baseline")
            << QByteArray(
                   R"({"spend_allocation": 15, "starting_balance": 12, "current_balance": 10})")
            << 2.0 << 100.0 / 3 << qint64(5171299) << qint64(12928248);
        QTest::newRow("numbers stored as text")
            << QByteArray(
                   R"({"spend_allocation": "15", "starting_balance": " 12", "current_balance": "10 "})")
            << 2.0 << 100.0 / 3 << qint64(5171299) << qint64(12928248);
        // A balance topped up past the amount bought would make use negative (15 - 20 = -5); each
        // figure stops at 0.
        QTest::newRow("balance above the amount bought")
            << QByteArray(
                   R"({"spend_allocation": 15, "starting_balance": 15, "current_balance": 20})")
            << 0.0 << 0.0 << qint64(0) << qint64(0);
        // Session and overall are clamped separately: 8 - 10 becomes 0 for the session while
        // overall use stays at 5 of 15.
        QTest::newRow("baseline below the balance")
            << QByteArray(
                   R"({"spend_allocation": 15, "starting_balance": 8, "current_balance": 10})")
            << 0.0 << 100.0 / 3 << qint64(0) << qint64(12928248);
        // Estimates are cut, not rounded: 15 / 0.38675 million is 38784744.67 and must give
        // 38784744.
        QTest::newRow("balance 0")
            << QByteArray(
                   R"({"spend_allocation": 15, "starting_balance": 15, "current_balance": 0})")
            << 15.0 << 100.0 << qint64(38784744) << qint64(38784744);
        // Taken literally, -3 would mean 18 spent out of 15 and 120 percent.
        QTest::newRow("negative balance counts as 0")
            << QByteArray(R"({"spend_allocation": 15, "current_balance": -3})") << 15.0 << 100.0
            << qint64(38784744) << qint64(38784744);
        QTest::newRow("no balance stored counts as 0")
            << QByteArray(R"({"spend_allocation": 15})") << 15.0 << 100.0 << qint64(38784744)
            << qint64(38784744);
        QTest::newRow("unreadable balance counts as 0")
            << QByteArray(R"({"spend_allocation": 15, "current_balance": "n/a"})") << 15.0 << 100.0
            << qint64(38784744) << qint64(38784744);
        // A number inside an array is not unwrapped. The default of 20 applies, which shows in the
        // percentage: 5 of 20 is 25, where 5 of 15 would be 33.3.
        QTest::newRow("unreadable amount falls back to 20")
            << QByteArray(R"({"spend_allocation": [15], "current_balance": 15})") << 5.0 << 25.0
            << qint64(12928248) << qint64(12928248);
        // Nothing bought would mean dividing 0 by 0 for the percentage, so the expected answer is
        // a plain 0.
        QTest::newRow("amount bought 0")
            << QByteArray(R"({"spend_allocation": 0, "starting_balance": 0, "current_balance": 0})")
            << 0.0 << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("negative amount bought")
            << QByteArray(R"({"spend_allocation": -5, "current_balance": 0})") << 0.0 << 0.0
            << qint64(0) << qint64(0);
        // Measured against 1000, use would be 99 percent. The top-ups of 30 give 20 used, or 66.7
        // percent, and at 0.5 per million those 20 make 40 million tokens.
        QTest::newRow("calibration replaces the amount bought")
            << QByteArray(
                   R"({"spend_allocation": 1000, "starting_balance": 12, "current_balance": 10,
                "calib_topups": 30, "calib_rate": 0.5})")
            << 2.0 << 200.0 / 3 << qint64(4000000) << qint64(40000000);
        // The starting balance falls back to the top-ups of 30, not to the stored 1000, so session
        // use is 20.
        QTest::newRow("calibrated baseline defaults to the top-ups")
            << QByteArray(
                   R"({"spend_allocation": 1000, "current_balance": 10, "calib_topups": 30,
                "calib_rate": 0.5})")
            << 20.0 << 200.0 / 3 << qint64(40000000) << qint64(40000000);
        // Both halves of the calibration are dropped together; keeping 30 as the amount bought
        // would show 20 used instead of 5.
        QTest::newRow("top-ups without a locked rate are ignored")
            << QByteArray(
                   R"({"spend_allocation": 15, "current_balance": 10, "calib_topups": 30,
                "calib_rate": 0})")
            << 5.0 << 100.0 / 3 << qint64(12928248) << qint64(12928248);
    }

    void usage_figures() {
        QFETCH(QByteArray, settings);
        QFETCH(double, used_session);
        QFETCH(double, percent);
        QFETCH(qint64, session_tokens);
        QFETCH(qint64, overall_tokens);

        const Usage figures = usage(settings_from(settings));
        QCOMPARE(figures.used_session, used_session);
        QCOMPARE(figures.percent, percent);
        QCOMPARE(figures.session_tokens, session_tokens);
        QCOMPARE(figures.overall_tokens, overall_tokens);
    }

    void huge_estimates_stay_in_range() {
        // A tiny locked rate against a huge anchor estimates more tokens than an int64 holds.
        const Usage figures = usage(settings_from(
            R"({"calib_topups": 1e300, "calib_rate": 1e-300, "current_balance": 0,
                "starting_balance": 1e300})"));
        QCOMPARE(figures.percent, 100.0);
        QVERIFY(figures.overall_tokens > std::numeric_limits<std::int64_t>::max() / 2);
        QVERIFY(figures.session_tokens > std::numeric_limits<std::int64_t>::max() / 2);
    }

    void token_format_data() {
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<QString>("text");

        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1K";
        QTest::newRow("1499") << qint64(1499) << "1K";
        // Exact halves go to the even neighbour: 1.5 and 2.5 both become 2.
        QTest::newRow("1500 half to even up") << qint64(1500) << "2K";
        QTest::newRow("2500 half to even down") << qint64(2500) << "2K";
        QTest::newRow("999499") << qint64(999499) << "999K";
        // The unit is chosen from the raw count before rounding, so values just below a million
        // read 1000K, not 1.0M.
        QTest::newRow("999500") << qint64(999500) << "1000K";
        QTest::newRow("999999") << qint64(999999) << "1000K";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        // As a double, 1.05 lies slightly above the true half, so it rounds up to 1.1.
        QTest::newRow("1050000") << qint64(1050000) << "1.1M";
        QTest::newRow("12928248") << qint64(12928248) << "12.9M";
        // Millions are the largest unit; bigger counts just grow more digits.
        QTest::newRow("thousands of millions") << qint64(12345678901) << "12345.7M";
    }

    void token_format() {
        QFETCH(qint64, tokens);
        QFETCH(QString, text);

        QCOMPARE(QString::fromStdString(fmt_tokens(tokens)), text);
    }

    void zone_bounds_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("zone");

        QTest::newRow("0") << 0.0 << 0;
        // Upper bounds belong to the lower zone: exactly 25 is still zone 0 and 25.01 is zone 1.
        QTest::newRow("25 ends green") << 25.0 << 0;
        QTest::newRow("25.01") << 25.01 << 1;
        QTest::newRow("50 ends cyan") << 50.0 << 1;
        QTest::newRow("50.5") << 50.5 << 2;
        QTest::newRow("75 ends orange") << 75.0 << 2;
        QTest::newRow("75.5") << 75.5 << 3;
        QTest::newRow("100") << 100.0 << 3;
        // Percentages past 100 stay in the last zone, so the index remains within 0..3.
        QTest::newRow("130") << 130.0 << 3;
    }

    void zone_bounds() {
        QFETCH(double, percent);
        QFETCH(int, zone);

        QCOMPARE(zone_index(percent), zone);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestUsage)
#include "test_usage.moc"
