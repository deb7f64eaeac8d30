/*
 * Table-driven check of position_beside: each row supplies an anchor rectangle, a work area and
 * the expected top left corner, and Qt Test runs the slot once per row, matching it to its table
 * by the _data suffix.
 */
#include "ui/window_placement.h"

#include <QtTest>

using namespace quillmere;

class TestWindowPlacement : public QObject {
    Q_OBJECT
  private slots:
    // A 1280 x 900 screen whose work area leaves 30 px for a panel at the top; the history
    // window is 560 x 440 with its frame.
    void beside_the_window_on_its_screen_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 30, 1280, 870);
        QTest::newRow("room on the right")
            << QRect(100, 100, 460, 560) << screen << QPoint(572, 100);
        // 148 + 560 + 12 = 720 and 720 + 560 = 1280, so a fit with no pixel to spare still counts;
        // QRect::right() is one less than x plus width.
        QTest::newRow("right edge reached exactly")
            << QRect(148, 100, 560, 560) << screen << QPoint(720, 100);
        QTest::newRow("no room on the right: on the left")
            << QRect(800, 100, 460, 560) << screen << QPoint(228, 100);
        // The left would need x = 400 - 12 - 560 = -172, so x becomes 1000 - 560 = 440,
        // overlapping the anchor.
        QTest::newRow("room on neither side: as far right as fits")
            << QRect(400, 100, 460, 560) << QRect(0, 0, 1000, 900) << QPoint(440, 100);
        QTest::newRow("low on the screen: lifted to fit")
            << QRect(100, 700, 460, 180) << screen << QPoint(572, 460);
        QTest::newRow("above the work area: brought down into it")
            << QRect(100, 0, 460, 560) << screen << QPoint(572, 30);
        // The left limit is 1280, not 0: 2200 - 12 - 560 = 1628 still fits.
        QTest::newRow("a second screen to the right of the first")
            << QRect(2200, 100, 460, 560) << QRect(1280, 0, 1920, 1080) << QPoint(1628, 100);
        // Aligning to the far edges would give (-160, -140), so the top left limit must win.
        QTest::newRow("a screen smaller than the window: its top left corner")
            << QRect(0, 0, 300, 300) << QRect(0, 0, 400, 300) << QPoint(0, 0);
    }

    void beside_the_window_on_its_screen() {
        QFETCH(QRect, anchor);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(position_beside(anchor, QSize(560, 440), available, 12), expected);
    }
};

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
