#include "dashboard/meter_canvas.h"

#include <QImage>
#include <QTest>

namespace quillmere {

namespace {

const QColor BACKGROUND("#112236");

QImage rendered(MeterCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32);
    canvas.render(&image);
    return image;
}

// The smallest rectangle holding every pixel that is not the background.
QRect drawn_area(const QImage& image) {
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
        QImage image = rendered(canvas);
        QCOMPARE(image.pixelColor(0, 17), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 1), QColor("#ff4d4d"));
        QCOMPARE(image.pixelColor(50, 2), QColor("#006033"));

        canvas.set_highlight(2, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(99, 17), QColor("#1e3a5f"));

        canvas.set_highlight(0, "#1e3a5f");
        QCOMPARE(rendered(canvas).pixelColor(0, 17), QColor("#006033"));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestMeterCanvas)
#include "test_meter_canvas.moc"
