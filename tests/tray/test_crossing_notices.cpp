/*
 * Feeds CrossingNotices scripted sequences of alert evaluations and checks, step by step, when a
 * balance read should reach the desktop. A data function lists the rows, and the test of the same
 * name replays a row on a fresh object, since an answer depends on the steps before it. Within a
 * step alert_evaluated() comes first and balance_read() then asks whether that evaluation is news.
 */
#include "tray/crossing_notices.h"

#include <QtTest>

namespace quillmere {

class TestCrossingNotices : public QObject {
    Q_OBJECT

  private slots:
    // Each step is one evaluation of the alert at 85 %: active, shown, and whether the desktop
    // hears.
    void once_per_crossing_data() {
        QTest::addColumn<QList<QList<bool>>>("steps");

        QTest::newRow("below, then crossing, then every refresh above") << QList<QList<bool>>{
            {false, false, false}, {true, true, true}, {true, true, false}, {true, true, false}};
        // While the alert stays active, hiding and showing the banner again does not start a new
        // crossing, so the last step is silent.
        QTest::newRow("dismissed, re-checked, shown again: the same crossing")
            << QList<QList<bool>>{{true, true, true},
                                  {true, false, false},
                                  {true, false, false},
                                  {true, true, false}};
        QTest::newRow("falls back below, crosses again")
            << QList<QList<bool>>{{true, true, true}, {false, false, false}, {true, true, true}};
        // The second crossing begins hidden and stays untold. The notice is still owed, and goes
        // out on the first read that finds the banner shown.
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
            // The percent stays at 85 even in inactive steps, so the active flag alone ends a
            // crossing and the separate notice at 100 % cannot mix in.
            notices.alert_evaluated(step[0], step[1], 85.0);
            QVERIFY2(notices.balance_read() == step[2],
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    // Each step: percent, banner shown, whether the desktop hears (threshold 80).
    void used_up_is_told_once_more_data() {
        QTest::addColumn<QList<QPointF>>("steps");  // (percent, shown)
        QTest::addColumn<QList<bool>>("told");

        QTest::newRow("the banner, then the whole amount")
            << QList<QPointF>{{85, 1}, {95, 1}, {100, 1}, {100, 1}}
            << QList<bool>{true, false, true, false};
        // Unlike the first notice, the one for 100 % does not wait for the banner.
        QTest::newRow("the whole amount while the banner is held back")
            << QList<QPointF>{{85, 1}, {99, 0}, {100, 0}} << QList<bool>{true, false, true};
        QTest::newRow("straight to the whole amount: one notice")
            << QList<QPointF>{{100, 1}, {100, 1}} << QList<bool>{true, false};
        // 99.5 % re-arms the notice for the whole amount although the alert itself never ends.
        QTest::newRow("back under 100 %, then 100 % again")
            << QList<QPointF>{{100, 1}, {99.5, 1}, {100, 1}} << QList<bool>{true, false, true};
    }

    void used_up_is_told_once_more() {
        QFETCH(QList<QPointF>, steps);
        QFETCH(QList<bool>, told);
        CrossingNotices notices;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            notices.alert_evaluated(true, steps[i].y() > 0, steps[i].x());
            QVERIFY2(notices.balance_read() == told[i],
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    // Each step: the percent evaluated (threshold 80, the banner shown whenever active), whether
    // a balance read follows the evaluation, and whether the desktop hears.
    void only_a_read_brings_news_data() {
        QTest::addColumn<QList<QPointF>>("steps");  // (percent, read)
        QTest::addColumn<QList<bool>>("told");

        QTest::newRow("stored 85 % at the start, then the same read")
            << QList<QPointF>{{85, 0}, {85, 1}} << QList<bool>{false, false};
        QTest::newRow("stored 60 % at the start, then 85 % read")
            << QList<QPointF>{{60, 0}, {85, 1}} << QList<bool>{false, true};
        // The rise to 85 % is first seen without a read, so it counts as known and the later read
        // at 85 % stays silent.
        QTest::newRow("evaluations without a read between two reads")
            << QList<QPointF>{{60, 1}, {85, 0}, {85, 0}, {85, 1}}
            << QList<bool>{false, false, false, false};
        QTest::newRow("a read after a quiet evaluation tells only what changed since")
            << QList<QPointF>{{85, 0}, {100, 1}, {100, 0}, {100, 1}}
            << QList<bool>{false, true, false, false};
        QTest::newRow("a read is asked once per evaluation")
            << QList<QPointF>{{85, 1}, {85, 1}} << QList<bool>{true, false};
    }

    void only_a_read_brings_news() {
        QFETCH(QList<QPointF>, steps);
        QFETCH(QList<bool>, told);
        CrossingNotices notices;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const double percent = steps[i].x();
            notices.alert_evaluated(percent >= 80.0, percent >= 80.0, percent);
            // The && skips balance_read() in steps without a read, so the object never learns of a
            // read that did not happen.
            const bool heard = steps[i].y() > 0 && notices.balance_read();
            QVERIFY2(heard == told[i], qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }
};

}  // namespace quillmere

// No application object is made, as these tests need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(quillmere::TestCrossingNotices)
#include "test_crossing_notices.moc"
