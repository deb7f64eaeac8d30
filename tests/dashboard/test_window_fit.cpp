/*
 * Checks the rule that fits the window to its content: it returns a new size with width 460 and at
 * most 760 high, or nothing when the window is already tall enough.
 */
#include "dashboard/window_fit.h"

#include <QTest>

namespace quillmere {

class TestWindowFit : public QObject {
    Q_OBJECT
  private slots:
    void fitted_size_data() {
        QTest::addColumn<QSize>("current");
        QTest::addColumn<int>("content_height");
        QTest::addColumn<QSize>("expected");  // the current size when nothing changes
        QTest::newRow("grows to the content") << QSize(460, 560) << 600 << QSize(460, 600);
        QTest::newRow("capped at 760") << QSize(460, 560) << 800 << QSize(460, 760);
        QTest::newRow("content fits already") << QSize(460, 560) << 540 << QSize(460, 560);
        QTest::newRow("content exactly fits") << QSize(460, 560) << 560 << QSize(460, 560);
        // Growing in height also resets the width; a window that needs no growth keeps its own.
        QTest::newRow("widened window goes back to 460")
            << QSize(600, 560) << 600 << QSize(460, 600);
        // The capped target of 760 is below 780, so nothing changes, not even the width of 520.
        QTest::newRow("taller than the cap is not shrunk")
            << QSize(520, 780) << 800 << QSize(520, 780);
    }
    void fitted_size() {
        QFETCH(QSize, current);
        QFETCH(int, content_height);
        QFETCH(QSize, expected);
        // No result counts as keeping the current size.
        QCOMPARE(fitted_window_size(current, content_height).value_or(current), expected);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestWindowFit)
#include "test_window_fit.moc"
