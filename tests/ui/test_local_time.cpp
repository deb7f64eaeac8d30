/*
 * Checks that local_time() turns a system clock moment into the date and time of the user's zone
 * without losing milliseconds or shifting the moment.
 */
#include "ui/local_time.h"

#include <QtTest>

#include <ctime>

using namespace quillmere;
using namespace std::chrono_literals;

// The wall clock's moments read in the user's time zone, to the millisecond.
class TestLocalTime : public QObject {
    Q_OBJECT
  private slots:
    // Must run before the first conversion; tzset() makes the C library read the new TZ. Shanghai
    // is eight hours ahead of UTC.
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void moments_in_local_time_data() {
        QTest::addColumn<qint64>("ms_since_epoch");
        QTest::addColumn<QString>("local");
        // 2026-12-16T12:00:00Z
        QTest::newRow("noon UTC") << Q_INT64_C(1797422400000) << "2026-12-16 20:00:00.000";
        QTest::newRow("past midnight there")
            << Q_INT64_C(1797440400250) << "2026-12-17 01:00:00.250";
        // One second before the epoch is 23:59:59 UTC, hence 07:59:59 there.
        QTest::newRow("before 1970") << Q_INT64_C(-1000) << "1970-01-01 07:59:59.000";
    }
    void moments_in_local_time() {
        QFETCH(qint64, ms_since_epoch);
        QFETCH(QString, local);
        const std::chrono::system_clock::time_point at{std::chrono::milliseconds(ms_since_epoch)};
        const QDateTime shown = local_time(at);
        QCOMPARE(shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), local);
        QCOMPARE(shown.toMSecsSinceEpoch(), ms_since_epoch);
    }
};

QTEST_MAIN(TestLocalTime)
#include "test_local_time.moc"
