/*
 * Opens the real dashboard window, gives it settings or label texts, resizes it and then measures
 * what Qt laid out and painted. Qt Test runs each slot ending in _data first and then the slot of
 * the same name once per row, with QFETCH picking up the columns. Every run builds its own
 * WindowFixture, so no window state passes from one row to the next. Measuring has to wait until
 * pending events are processed, because layouts settle through posted events.
 */
#include "dashboard/fitting_figure.h"
#include "dashboard/stat_box_rows.h"
#include "support/dashboard_window.h"
#include "ui/dark_theme.h"
#include "ui/widget_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace quillmere {

using namespace testing;

// Nothing on the dashboard overlaps or is cut, at the smallest window the user can make and at
// the design size, with and without the alert banner.
class TestDashboardLayout : public QObject {
    Q_OBJECT
  private slots:
    // Sizes as the program shows them.
    void initTestCase() { apply_dark_theme(*qApp); }

    void nothing_overlaps_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("banner");
        // Two sizes times two banner states give four rows, named for example "430x520 with the
        // banner".
        for (const QSize size : {QSize(430, 520), QSize(460, 560)}) {
            for (const bool banner : {false, true}) {
                QTest::addRow("%dx%d%s", size.width(), size.height(),
                              banner ? " with the banner" : "")
                    << size << banner;
            }
        }
    }
    void nothing_overlaps() {
        QFETCH(QSize, size);
        QFETCH(bool, banner);
        WindowFixture fixture;
        // 85 % used: the banner's longest wording; a threshold of 90 keeps it away.
        Quillmere& window = open_dashboard(fixture, {{"spend_allocation", 100},
                                                     {"starting_balance", 100},
                                                     {"current_balance", 15},
                                                     {"alert_threshold", banner ? 80 : 90}});
        // Confirms that the settings really produced the state named in the row; without it a
        // banner that never appeared would make the layout check pass for the wrong reason.
        QCOMPARE(find<QFrame>(window, "alert_frame")->isVisible(), banner);
        window.resize(size);
        // A resize posts layout requests, and handling one can post another, for instance when a
        // wrapped text changes its height. Several passes let the geometry settle before it is
        // measured.
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        // At least the requested size, not exactly: the layout's minimum may hold the window
        // larger than asked.
        QVERIFY(window.width() >= size.width() && window.height() >= size.height());

        const QStringList faults = dashboard_layout_faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Figures as wide as they come: each fits its box, drawn smaller where it must but never
    // below the readable floor nor cut, and the three columns stay equal.
    void figures_fit_their_boxes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("figures");  // in building order
        // Six figures per set, matched by index to STAT_BOXES, so a change in the order of the
        // boxes must be followed here.
        const QList<QPair<const char*, QStringList>> sets{
            {"small", {"$0.00", "$20.00", "0", "$0.00", "0", "0.387/M"}},
            {"millions",
             {"$2500000.00", "$1234567.8", "3271964.1M", "$1234567.80", "999.9M", "0.387/M"}},
            {"largest",
             {"$99999999.99", "$99999999.99", "9999999.9M", "$99999999.99", "9999999.9M",
              "3750000.000/M"}},
        };
        for (const int width : {430, 460}) {
            for (const auto& [name, figures] : sets) {
                QTest::addRow("%d %s", width, name) << width << figures;
            }
        }
    }
    void figures_fit_their_boxes() {
        QFETCH(int, width);
        QFETCH(QStringList, figures);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        // The texts go straight into the labels, past the settings and the arithmetic, so that
        // widths can be tried whatever the dashboard would compute. An index beyond the list would
        // yield an empty string from value().
        for (std::size_t i = 0; i < STAT_BOXES.size(); ++i) {
            stat_value(window, STAT_BOXES[i])->setText(figures.value(qsizetype(i)));
        }
        window.resize(width, 560);
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        // Exact here: a long figure must not raise the minimum width and push the window wider, or
        // the fit would be measured in a roomier box than the row names.
        QCOMPARE(window.width(), width);

        for (const StatBoxRow& box : STAT_BOXES) {
            auto* figure = qobject_cast<FittingFigure*>(stat_value(window, box));
            QVERIFY(figure != nullptr);
            const QString text = figure->text();
            // drawn_text() is what gets painted and text() what was set; a difference means the
            // figure was cut. The message gives the drawn text, the room inside the margins, the
            // label's full width and the font size.
            QVERIFY2(figure->drawn_text() == text,
                     qPrintable(QStringLiteral("%1 in %2 of %3 px at %4 px")
                                    .arg(figure->drawn_text())
                                    .arg(figure->contentsRect().width())
                                    .arg(figure->width())
                                    .arg(figure->drawn_font().pixelSize())));
            const QFont font = figure->drawn_font();
            // The readable floor is 11 px and the full size 18 px.
            QVERIFY2(font.pixelSize() >= 11, qPrintable(text));
            QVERIFY2(font.pixelSize() <= 18, qPrintable(text));
            // Measured with the drawn font against contentsRect(), so the label's own margins do
            // not count as room.
            QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= figure->contentsRect().width(),
                     qPrintable(text));
            const QWidget* frame = figure->parentWidget();
            // geometry() is in the parent's coordinates, so the frame is taken as a rectangle
            // starting at 0,0 rather than by its own geometry().
            QVERIFY(QRect(QPoint(), frame->size()).contains(figure->geometry()));
            // A figure that fits at full size is not shrunk.
            if (QFontMetrics(figure->font()).horizontalAdvance(text) <=
                figure->contentsRect().width()) {
                QCOMPARE(font.pixelSize(), 18);
            }
        }
        const QList<QFrame*> boxes = window.findChildren<QFrame*>(QStringLiteral("stat_box"));
        // A failed QCOMPARE leaves the function, so the indexing below, which goes up to 5, cannot
        // run past a shorter list.
        QCOMPARE(boxes.size(), 6);
        for (qsizetype row = 0; row < 2; ++row) {
            const int first = boxes[row * 3]->width();
            for (int col = 1; col < 3; ++col) {
                // One pixel of difference is allowed because a width that does not divide by three
                // leaves a remainder: 400 px split three ways is 134, 133 and 133.
                QVERIFY2(
                    std::abs(boxes[row * 3 + col]->width() - first) <= 1,
                    qPrintable(
                        QStringLiteral("%1 vs %2").arg(boxes[row * 3 + col]->width()).arg(first)));
            }
        }
    }

    // A figure drawn smaller to fit keeps some of the box's background on either side of it.
    void shrunken_figures_keep_an_inner_margin_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("figure");
        for (const int width : {430, 460}) {
            QTest::addRow("%d money", width) << width << "$99999999.99";
            QTest::addRow("%d rate", width) << width << "3750000.000/M";
        }
    }
    void shrunken_figures_keep_an_inner_margin() {
        QFETCH(int, width);
        QFETCH(QString, figure);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        window.resize(width, 560);
        for (const StatBoxRow& box : STAT_BOXES) {
            stat_value(window, box)->setText(figure);
        }
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        QCOMPARE(window.width(), width);
        for (const StatBoxRow& box : STAT_BOXES) {
            QLabel* value = stat_value(window, box);
            QWidget* frame = value->parentWidget();
            // The box is painted into an image and searched for ink. Widget coordinates are used
            // as pixel coordinates, which holds at a device pixel ratio of 1.
            const QImage image = frame->grab().toImage();
            const QColor background(QStringLiteral("#0a1628"));
            // Both start beyond the opposite edge, so the first ink pixel replaces both; if none
            // is found, right stays below left and the check after the loops fails.
            int left = image.width();
            int right = -1;
            // Only the rows the figure occupies are scanned, which keeps the title's ink out of
            // the measurement.
            for (int y = value->y(); y < value->y() + value->height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    const int difference = std::abs(pixel.red() - background.red()) +
                                           std::abs(pixel.green() - background.green()) +
                                           std::abs(pixel.blue() - background.blue());
                    // The sum over three channels can reach 765; up to 60 counts as background, so
                    // faint edge smoothing is ignored. Against #0a1628 (10, 22, 40), a pixel of
                    // 30, 42, 60 differs by exactly 60 and is not ink.
                    if (difference > 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            QVERIFY(right > left);
            const QString where = QStringLiteral("%1: ink %2-%3 in a box 0-%4")
                                      .arg(qstr(box.title))
                                      .arg(left)
                                      .arg(right)
                                      .arg(image.width() - 1);
            // Four clear columns on each side. In a box 130 px wide, ink may run from column 4 to
            // column 125, leaving 0-3 and 126-129 free.
            QVERIFY2(left >= 4 && right <= image.width() - 5, qPrintable(where));
        }
    }
};

}  // namespace quillmere

// Creates the QApplication before the test object runs, which initTestCase relies on when it uses
// qApp. The .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(quillmere::TestDashboardLayout)
#include "test_dashboard_layout.moc"
