#include "dashboard/meter_canvas.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace quillmere {

namespace {

QImage rendered(MeterCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32);
    canvas.render(&image);
    return image;
}

}  // namespace

class TestMeterCanvas : public QObject {
    Q_OBJECT
  private slots:
    void keeps_shapes_in_drawing_order_until_cleared() {
        MeterCanvas canvas;
        QFont font;
        font.setPixelSize(11);
        canvas.add_ellipse(QRectF(0, 0, 34, 34), "#0a1628", "#1e3a5f");
        canvas.add_rectangle(QRectF(17, 0, 10, 34), "#006033");
        canvas.add_line(QLineF(3, 3, 20, 3), "#59ffb1", 2);
        canvas.add_text(QPointF(50, 17), "12.5%", "white", font);

        const auto& shapes = canvas.shapes();
        QCOMPARE(shapes.size(), std::size_t{4});
        const auto& ellipse = std::get<CanvasEllipse>(shapes[0]);
        QCOMPARE(ellipse.box, QRectF(0, 0, 34, 34));
        QCOMPARE(ellipse.outline, QStringLiteral("#1e3a5f"));
        const auto& rectangle = std::get<CanvasRectangle>(shapes[1]);
        QCOMPARE(rectangle.fill, QStringLiteral("#006033"));
        QVERIFY(rectangle.outline.isEmpty());
        const auto& line = std::get<CanvasLine>(shapes[2]);
        QCOMPARE(line.line, QLineF(3, 3, 20, 3));
        QCOMPARE(line.width, 2.0);
        const auto& text = std::get<CanvasText>(shapes[3]);
        QCOMPARE(text.text, QStringLiteral("12.5%"));
        QCOMPARE(text.centre, QPointF(50, 17));
        QCOMPARE(text.font.pixelSize(), 11);

        canvas.clear();
        QVERIFY(canvas.shapes().empty());
    }

    void paints_its_shapes_over_the_background() {
        MeterCanvas canvas;
        canvas.resize(100, 34);
        canvas.set_background("#112236");
        canvas.add_rectangle(QRectF(10, 0, 30, 34), "#ff4d4d");
        canvas.add_ellipse(QRectF(60, 0, 34, 34), "#00ff88", "#0000ff");
        canvas.add_line(QLineF(0, 30, 100, 30), "#ffffff", 2);

        const QImage image = rendered(canvas);
        QCOMPARE(image.pixelColor(5, 10), QColor("#112236"));
        QCOMPARE(image.pixelColor(25, 10), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(77, 17), QColor("#00ff88"));
        // The outline is drawn inside the box, so the top of the circle shows it unclipped.
        QCOMPARE(image.pixelColor(77, 0).blue() > 100, true);
        QCOMPARE(image.pixelColor(25, 30), QColor("#ffffff"));
        // Corners of the circle's box stay background: the ellipse is round.
        QCOMPARE(image.pixelColor(61, 1), QColor("#112236"));
    }

    void highlight_border_is_laid_over_the_edge() {
        MeterCanvas canvas;
        canvas.resize(100, 34);
        canvas.set_background("#112236");
        canvas.add_rectangle(QRectF(0, 0, 100, 34), "#006033");

        canvas.set_highlight(2, "#ff4d4d");
        QCOMPARE(canvas.highlight_thickness(), 2);
        QImage image = rendered(canvas);
        QCOMPARE(image.pixelColor(0, 17), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 1), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 2), QColor("#006033"));

        canvas.set_highlight(2, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(99, 17), QColor("#1e3a5f"));

        canvas.set_highlight(0, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(0, 17), QColor("#006033"));
    }

    void reports_every_resize() {
        MeterCanvas canvas;
        canvas.show();
        QSignalSpy spy(&canvas, &MeterCanvas::resized);
        canvas.resize(300, 34);
        canvas.resize(320, 34);
        QCOMPARE(spy.count(), 2);
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestMeterCanvas)
#include "test_meter_canvas.moc"
