/*
 * Checks when the desktop is told of a crossed alert and of an empty balance. Both answers depend
 * on the calls made before, so each test feeds one CrossingNotices a sequence in order and
 * compares every answer on the way. A data row holds such a sequence, and a new object for each
 * row keeps one row's history out of the next.
 */
#include "dashboard/crossing_notices.h"

#include <QtTest>

namespace quillmere {

class TestCrossingNotices : public QObject {
    Q_OBJECT

  private slots:
    // Each step is one evaluation of the alert: active, shown, and whether the desktop hears.
    void once_per_crossing_data() {
        QTest::addColumn<QList<QList<bool>>>("steps");

        QTest::newRow("below, then crossing, then every refresh above") << QList<QList<bool>>{
            {false, false, false}, {true, true, true}, {true, true, false}, {true, true, false}};
        QTest::newRow("dismissed, re-checked, shown again: the same crossing")
            << QList<QList<bool>>{{true, true, true},
                                  {true, false, false},
                                  {true, false, false},
                                  {true, true, false}};
        QTest::newRow("falls back below, crosses again")
            << QList<QList<bool>>{{true, true, true}, {false, false, false}, {true, true, true}};
        // Step 1 falls below and ends the first crossing, so step 2 begins a new one that is
        // active but not shown. It stays untold until step 3, the first time it is shown.
        QTest::newRow("crossing held back by an earlier dismissal tells when it shows")
            << QList<QList<bool>>{{true, true, true},
                                  {false, false, false},
                                  {true, false, false},
                                  {true, true, true},
                                  {true, true, false}};
    }

    void once_per_crossing() {
        QFETCH(QList<QList<bool>>, steps);
        CrossingNotices notices;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QList<bool>& step = steps[i];
            QVERIFY2(notices.alert_evaluated(step[0], step[1]) == step[2],
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    void empty_balance_is_told_once_until_a_top_up() {
        CrossingNotices notices;
        QVERIFY(!notices.balance_read(3.0));
        QVERIFY(notices.balance_read(0.0));
        QVERIFY(!notices.balance_read(0.0));
        // Going from zero to below zero is still the same empty spell. The 10.0 that follows ends
        // it, so the next 0.0 is told again.
        QVERIFY(!notices.balance_read(-0.5));
        QVERIFY(!notices.balance_read(10.0));
        QVERIFY(notices.balance_read(0.0));
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestCrossingNotices)
#include "test_crossing_notices.moc"
