/*
 * Feeds SessionTracking two Hermes states in turn and checks whether the change between them ends
 * the session, then checks which balance it accepts as the baseline. hermes_ends_session gives its
 * answer and also keeps the state it was given, so the first call sets the state before and the
 * second is the one judged.
 */
#include "refresh/session_tracking.h"

#include <QtTest>

using quillmere::SessionTracking;

// When the Hermes state of one result ends the tracking session, and when a balance becomes
// the baseline, apart from the window.
class TestHermesSessionEnd : public QObject {
    Q_OBJECT
  private slots:
    void hermes_ends_session_data() {
        QTest::addColumn<bool>("up_before");
        QTest::addColumn<long long>("sessions_before");
        QTest::addColumn<bool>("up_now");
        QTest::addColumn<long long>("sessions_now");
        QTest::addColumn<bool>("ends");
        QTest::newRow("went away") << true << 2LL << false << 0LL << true;
        QTest::newRow("went away without sessions") << true << 0LL << false << -1LL << true;
        QTest::newRow("last session ended") << true << 1LL << true << 0LL << true;
        QTest::newRow("still sessions") << true << 2LL << true << 1LL << false;
        QTest::newRow("never had sessions") << true << 0LL << true << 0LL << false;
        QTest::newRow("came up") << false << -1LL << true << 0LL << false;
        QTest::newRow("stays away") << false << -1LL << false << -1LL << false;
    }
    void hermes_ends_session() {
        QFETCH(bool, up_before);
        QFETCH(long long, sessions_before);
        QFETCH(bool, up_now);
        QFETCH(long long, sessions_now);
        QFETCH(bool, ends);
        SessionTracking tracking(true);
        // In each row the first report ends nothing, even when it says that Hermes is down.
        QVERIFY(!tracking.hermes_ends_session(up_before, sessions_before));
        QCOMPARE(tracking.hermes_ends_session(up_now, sessions_now), ends);
        QCOMPARE(tracking.hermes_up(), up_now);
        QCOMPARE(tracking.hermes_sessions(), sessions_now);
    }

    void first_good_balance_is_the_baseline_once() {
        SessionTracking tracking(false);
        QVERIFY(!tracking.takes_baseline(false, 12.5));
        // A valid result with nothing left is refused, which leaves the baseline open for the next
        // good balance.
        QVERIFY(!tracking.takes_baseline(true, 0.0));
        QVERIFY(tracking.takes_baseline(true, 12.5));
        tracking.session_began();
        QVERIFY(!tracking.takes_baseline(true, 12.5));
        // A tracker built with true behaves as if its session had already begun.
        QVERIFY(!SessionTracking(true).takes_baseline(true, 12.5));
    }
};

QTEST_MAIN(TestHermesSessionEnd)
#include "test_hermes_session_end.moc"
