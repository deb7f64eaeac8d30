/*
 * Checks the meter's canvas pixel by pixel, first what it draws and then how much of it is
 * repainted. The drawing tests render a canvas that is never shown into an image and look at
 * chosen pixels. The repaint tests need a real window: they show the canvas, let its first paints
 * pass, start recording, change something, and compare both the painted region and the screen with
 * a canvas drawn afresh. That pair catches repainting too much as well as leaving old pixels
 * behind.
 */
#include "dashboard/meter_canvas.h"

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

namespace quillmere {

namespace {

// Tests that look for drawn pixels take every other colour as drawing, so no shape should use this
// one.
const QColor BACKGROUND("#112236");

// Works on a canvas that was never shown, so these tests do not depend on a window being exposed.
QImage rendered(MeterCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32);
    canvas.render(&image);
    return image;
}

// The smallest rectangle holding every pixel that is not the background.
QRect drawn_area(const QImage& image) {
    // Starts empty, and uniting it with a pixel's rectangle grows it just enough. It stays empty
    // when only background is found.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != BACKGROUND) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Records the region of every paint the watched widget gets.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

  protected:
    // Returning false passes the event on, so the canvas still paints while it is being watched.
    // The regions of several paints add up in painted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A meter-like drawing: track, a fill and the percent.
void draw_meter_like(MeterCanvas& canvas, const QString& fill) {
    canvas.set_background(BACKGROUND.name());
    canvas.add_ellipse(QRectF(0, 0, 200, 34), "#0a1628", "#1e3a5f");
    canvas.add_rectangle(QRectF(17, 0, 120, 34), fill);
    canvas.add_text(QPointF(100, 17), QStringLiteral("85.0%"), "white", QFont());
}

// What the window shows of the canvas: the pixels its paints have left on screen.
QImage on_screen(MeterCanvas& canvas) {
    // Reads the window's pixels from the screen rather than asking the canvas to draw again, which
    // would hide a stale area. The canvas must be on show by then. Dropping the alpha channel
    // makes the image comparable with from_scratch().
    return canvas.screen()
        ->grabWindow(canvas.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same drawing made from scratch in one paint.
QImage from_scratch(const QString& fill, int thickness, const QString& color) {
    // The size must equal that of the canvas under test, since images of different sizes never
    // compare equal.
    MeterCanvas fresh;
    fresh.resize(200, 34);
    draw_meter_like(fresh, fill);
    fresh.set_highlight(thickness, color);
    return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestMeterCanvas : public QObject {
    Q_OBJECT
  private slots:
    void paints_later_shapes_over_earlier_ones() {
        MeterCanvas canvas;
        canvas.resize(100, 34);
        canvas.set_background(BACKGROUND.name());
        canvas.add_rectangle(QRectF(10, 0, 60, 34), "#ff4d4d");
        canvas.add_ellipse(QRectF(40, 0, 34, 34), "#00ff88");
        canvas.add_line(QLineF(0, 30, 100, 30), "#ffffff", 2);

        const QImage image = rendered(canvas);
        // The rectangle covers x 10 to 70, the circle x 40 to 74 around (57, 17), and the line
        // crosses near row 30. So (57, 17) lies in both shapes and must show the circle, added
        // later, and both points in row 30 must show the line, added last.
        QCOMPARE(image.pixelColor(5, 10), BACKGROUND);
        QCOMPARE(image.pixelColor(25, 10), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(57, 17), QColor("#00ff88"));
        QCOMPARE(image.pixelColor(25, 30), QColor("#ffffff"));
        QCOMPARE(image.pixelColor(57, 30), QColor("#ffffff"));
        // The corners of the circle's box show what lies under it: the circle is round.
        QCOMPARE(image.pixelColor(41, 1), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(80, 10), BACKGROUND);
    }

    void outline_stays_inside_the_box() {
        MeterCanvas canvas;
        canvas.resize(34, 34);
        canvas.set_background(BACKGROUND.name());
        // A shape touching every edge of the canvas, as the track's ends do.
        canvas.add_rectangle(QRectF(0, 0, 34, 34), "#00ff88", "#0000ff");

        const QImage image = rendered(canvas);
        // The last column and row are 33. An outline centred on the box's edge would put its right
        // and bottom sides at 34, off the canvas, so those two points tell whether it is drawn
        // inside.
        for (const QPoint edge : {QPoint(17, 0), QPoint(0, 17), QPoint(33, 17), QPoint(17, 33)}) {
            QCOMPARE(image.pixelColor(edge), QColor("#0000ff"));
        }
        QCOMPARE(image.pixelColor(17, 17), QColor("#00ff88"));
    }

    void text_is_centred_on_its_point() {
        MeterCanvas canvas;
        canvas.resize(200, 34);
        canvas.set_background(BACKGROUND.name());
        QFont font;
        font.setPixelSize(11);
        font.setBold(true);
        canvas.add_text(QPointF(60, 17), QStringLiteral("100.0%"), "white", font);

        const QRect area = drawn_area(rendered(canvas));
        QVERIFY(!area.isEmpty());
        // What is measured is the ink, not the font's line box. Glyphs need not fill that box
        // evenly from top to bottom, so the height gets more tolerance than the width.
        QVERIFY2(qAbs(area.center().x() - 60) <= 1 && qAbs(area.center().y() - 17) <= 2,
                 qPrintable(QStringLiteral("text drawn around %1,%2")
                                .arg(area.center().x())
                                .arg(area.center().y())));
    }

    void cleared_canvas_shows_only_its_background() {
        MeterCanvas canvas;
        canvas.resize(100, 34);
        canvas.set_background(BACKGROUND.name());
        canvas.add_rectangle(QRectF(0, 0, 100, 34), "#ff4d4d");
        // Shows that there was something to clear; otherwise the last check would pass on a canvas
        // that never drew.
        QVERIFY(!drawn_area(rendered(canvas)).isEmpty());

        canvas.clear();
        QVERIFY(drawn_area(rendered(canvas)).isEmpty());
    }

    void highlight_border_is_laid_over_the_edge() {
        MeterCanvas canvas;
        canvas.resize(100, 34);
        canvas.set_background(BACKGROUND.name());
        canvas.add_rectangle(QRectF(0, 0, 100, 34), "#006033");

        canvas.set_highlight(2, "#ff4d4d");
        // A thickness of 2 covers rows 0 and 1, so row 1 has the border's colour and row 2 the
        // rectangle's.
        QImage image = rendered(canvas);
        QCOMPARE(image.pixelColor(0, 17), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 1), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 2), QColor("#006033"));

        canvas.set_highlight(2, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(99, 17), QColor("#1e3a5f"));

        // With thickness 0 the colour has no effect, and the edge shows the rectangle that the
        // border had covered.
        canvas.set_highlight(0, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(0, 17), QColor("#006033"));
    }
    // The pulse changes the border every 700 ms for as long as the alert lasts; each step may
    // repaint the border's ring, never the meter inside it.
    void highlight_step_repaints_only_the_ring_data() {
        QTest::addColumn<int>("from_thickness");
        QTest::addColumn<QString>("from_color");
        QTest::addColumn<int>("to_thickness");
        QTest::addColumn<QString>("to_color");
        QTest::newRow("red to border colour") << 2 << "#ff4d4d" << 2 << "#1e3a5f";
        QTest::newRow("border colour to red") << 2 << "#1e3a5f" << 2 << "#ff4d4d";
        // In the last two rows one end has no border, yet the same 2 px ring must be repainted: to
        // draw the border in the one, and to bring back the drawing under it in the other.
        QTest::newRow("pulse starts") << 0 << "#1e3a5f" << 2 << "#ff4d4d";
        QTest::newRow("pulse ends") << 2 << "#ff4d4d" << 0 << "#ff4d4d";
    }

    void highlight_step_repaints_only_the_ring() {
        QFETCH(int, from_thickness);
        QFETCH(QString, from_color);
        QFETCH(int, to_thickness);
        QFETCH(QString, to_color);
        MeterCanvas canvas;
        canvas.resize(200, 34);
        draw_meter_like(canvas, "#ffaa00");
        canvas.set_highlight(from_thickness, from_color);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Lets the paints that come with showing the window finish, so the recorder counts only
        // those caused by the change.
        QCoreApplication::processEvents();

        PaintRecorder recorder(&canvas);
        canvas.set_highlight(to_thickness, to_color);
        // The repaint is only scheduled by the call, so the event loop has to run until it
        // arrives.
        QTRY_VERIFY(recorder.paints > 0);

        // The canvas less its middle: 200 x 34 without the 196 x 30 inside leaves a frame 2 px
        // wide on all four sides.
        const QRegion ring =
            QRegion(canvas.rect()).subtracted(QRegion(canvas.rect().adjusted(2, 2, -2, -2)));
        QVERIFY(recorder.painted.subtracted(ring).isEmpty());
        // The whole ring must be painted too, since a part left out would keep the old border.
        QCOMPARE(recorder.painted, ring);
        // The region alone does not show what was painted, so the pixels are compared as well, the
        // untouched middle included.
        QCOMPARE(on_screen(canvas), from_scratch("#ffaa00", to_thickness, to_color));
    }

    void same_highlight_again_repaints_nothing() {
        MeterCanvas canvas;
        canvas.resize(200, 34);
        draw_meter_like(canvas, "#ffaa00");
        canvas.set_highlight(2, "#ff4d4d");
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCoreApplication::processEvents();

        PaintRecorder recorder(&canvas);
        // The first call repeats the current state. The next three go off, change colour while off
        // and come back, all before the event loop runs, so no state in between reaches the
        // screen.
        canvas.set_highlight(2, "#ff4d4d");
        canvas.set_highlight(0, "#ff4d4d");
        canvas.set_highlight(0, "#1e3a5f");
        canvas.set_highlight(2, "#ff4d4d");
        // No wait for a paint here, because none at all is a valid outcome: an empty region passes
        // the check below.
        QCoreApplication::processEvents();
        // Off and on again within one step: the ring alone, in the end state.
        QVERIFY(recorder.painted
                    .subtracted(QRegion(canvas.rect())
                                    .subtracted(QRegion(canvas.rect().adjusted(2, 2, -2, -2))))
                    .isEmpty());
        QCOMPARE(on_screen(canvas), from_scratch("#ffaa00", 2, "#ff4d4d"));
    }

    // The drawing kept between paints follows every change of the shapes.
    void new_shapes_repaint_the_whole_meter() {
        MeterCanvas canvas;
        canvas.resize(200, 34);
        draw_meter_like(canvas, "#ffaa00");
        canvas.set_highlight(2, "#ff4d4d");
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCoreApplication::processEvents();

        PaintRecorder recorder(&canvas);
        // The shapes and the border change together before the loop runs. The change of border
        // alone would allow a paint of just the ring, which would leave the old fill in the
        // middle.
        canvas.clear();
        draw_meter_like(canvas, "#ff4d4d");
        canvas.set_highlight(2, "#1e3a5f");
        QTRY_VERIFY(recorder.paints > 0);
        QCOMPARE(recorder.painted, QRegion(canvas.rect()));
        // The new fill must be on screen, so a drawing kept from before clear() would fail here.
        QCOMPARE(on_screen(canvas), from_scratch("#ff4d4d", 2, "#1e3a5f"));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestMeterCanvas)
#include "test_meter_canvas.moc"
