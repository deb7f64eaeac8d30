/*
 * Checks the tray's tooltip text and its ring-shaped icon by calling the drawing functions
 * directly and reading pixels back, with no tray involved. Colours are sampled at points on the
 * ring, while the number is judged by comparing the middle of one icon with that of another, so no
 * reference pictures are needed. A sweep then ties tray_icon_look() to tray_icon_image(): equal
 * looks have to mean equal pixels, or a cached picture could go stale.
 */
#include "tray/tray_icon_image.h"
#include "tray/tray_tooltip.h"

#include <QtTest>

#include <cmath>

namespace quillmere {
namespace {

// A point in the middle of the ring's width, `degrees` clockwise from twelve o'clock, on an icon
// of 64 px.
QPoint on_ring(double degrees) {
    // Sine gives x and cosine is subtracted for y, because y grows downwards in an image. For 10
    // degrees this gives (36, 5), just right of the top.
    const double radians = degrees * M_PI / 180.0;
    return {static_cast<int>(32 + 26.5 * std::sin(radians)),
            static_cast<int>(32 - 26.5 * std::cos(radians))};
}

// The middle of the face, inside the ring, where the number goes.
QImage face_of(const QImage& icon) {
    // At 64 px the side is 21 and the offset 21, so the square covers pixels 21 to 41. Its corners
    // are less than 16 px from the centre, well inside the ring's middle at 26.5.
    const int side = icon.width() / 3;
    return icon.copy((icon.width() - side) / 2, (icon.height() - side) / 2, side, side);
}

// Lower case matters: these are compared with QColor::name(), which returns lower-case hex digits.
const QString TRACK = QStringLiteral("#1e3a5f");
const QString FACE = QStringLiteral("#0a1628");

}  // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

  private slots:
    void tooltip_and_ring_colour_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("ring");

        // Nothing is used yet, so there is no arc and the point at 10 degrees already shows the
        // track.
        QTest::newRow("0 %") << 20.0 << 0.0
                             << "Quillmere — $20.00 left of $20.00 (0.0 % used)\nnot enough data "
                                "yet\nupdated 14:30"
                             << TRACK;
        QTest::newRow("20 %") << 16.0 << 20.0
                              << "Quillmere — $16.00 left of $20.00 (20.0 % used)\nnot enough "
                                 "data yet\nupdated 14:30"
                              << "#00ff88";
        QTest::newRow("30 %") << 14.0 << 30.0
                              << "Quillmere — $14.00 left of $20.00 (30.0 % used)\nnot enough "
                                 "data yet\nupdated 14:30"
                              << "#00d4ff";
        QTest::newRow("60 %") << 8.0 << 60.0
                              << "Quillmere — $8.00 left of $20.00 (60.0 % used)\nnot enough "
                                 "data yet\nupdated 14:30"
                              << "#ffaa00";
        QTest::newRow("85 %") << 3.0 << 85.0
                              << "Quillmere — $3.00 left of $20.00 (85.0 % used)\nnot enough "
                                 "data yet\nupdated 14:30"
                              << "#ff4d4d";
    }

    void tooltip_and_ring_colour() {
        QFETCH(double, balance);
        QFETCH(double, percent);
        QFETCH(QString, tooltip);
        QFETCH(QString, ring);

        QCOMPARE(QString::fromStdString(tray_tooltip(balance, 20.0, percent, "USD",
                                                     "not enough data yet", "updated 14:30")),
                 tooltip);
        const QImage icon = tray_icon_image(percent, 64);
        QCOMPARE(icon.pixelColor(on_ring(10)).name(), ring);
        // Past the percent the ring shows its empty track.
        QCOMPARE(icon.pixelColor(on_ring(percent * 3.6 + 10)).name(), TRACK);
    }

    void yuan_account_in_yuan_without_an_age() {
        // The empty last argument drops the third line together with its line break, so the text
        // ends after the estimate.
        QCOMPARE(QString::fromStdString(
                     tray_tooltip(30.0, 100.0, 70.0, "CNY", "≈ 5 h 0 min left", std::string())),
                 QStringLiteral(
                     "Quillmere — $30.00 CNY left of $100.00 CNY (70.0 % used)\n≈ 5 h 0 min left"));
    }

    void ring_number_is_rounded_down_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("number");
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("37.5") << 37.5 << "37";
        QTest::newRow("99.6 is not yet 100") << 99.6 << "99";
        QTest::newRow("100") << 100.0 << "100";
        // Values past the end are held at 100, so the number never needs more than three digits.
        QTest::newRow("past 100") << 130.0 << "100";
        QTest::newRow("not a number") << std::nan("") << "0";
    }

    void ring_number_is_rounded_down() {
        QFETCH(double, percent);
        QFETCH(QString, number);
        QCOMPARE(ring_number(percent), number);
    }

    // The number drawn is the one above: icons whose numbers agree have the same face.
    void drawn_number_follows_the_percent() {
        // The arcs of these two differ slightly, so only the faces are compared. The unequal pairs
        // below prove that the face really holds a number, since blank faces would all match.
        QCOMPARE(face_of(tray_icon_image(99.6, 64)), face_of(tray_icon_image(99.0, 64)));
        QVERIFY(face_of(tray_icon_image(99.0, 64)) != face_of(tray_icon_image(98.0, 64)));
        QVERIFY(face_of(tray_icon_image(99.6, 64)) != face_of(tray_icon_image(100.0, 64)));
        QCOMPARE(face_of(tray_icon_image(42.1, 64)), face_of(tray_icon_image(42.9, 64)));
    }

    // Pictures are drawn again only when their look changes, so two percents of one look must
    // draw the very same pixels. Swept across every zone boundary and past both ends.
    void same_look_same_pixels_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("22 px, the ring alone") << 22;
        QTest::newRow("64 px, with the number") << 64;
    }
    void same_look_same_pixels() {
        QFETCH(int, size);
        double previous = -1.0;
        QImage previous_image = tray_icon_image(previous, size);
        int redrawn = 0;
        // The step gives about 73 samples a percent and some 7400 in all, so neighbouring samples
        // often share a look.
        for (double percent = -0.5; percent <= 101.0; percent += 0.0137) {
            const QImage image = tray_icon_image(percent, size);
            // The rule runs one way: an equal look demands equal pixels, while a changed look is
            // merely counted.
            if (tray_icon_look(percent) == tray_icon_look(previous)) {
                QVERIFY2(image == previous_image,
                         qPrintable(QStringLiteral("%1 and %2").arg(previous).arg(percent)));
            } else {
                ++redrawn;
            }
            previous = percent;
            previous_image = image;
        }
        // The look follows the arc in steps far finer than a whole percent.
        QVERIFY2(redrawn > 1000, qPrintable(QString::number(redrawn)));
        // NaN is unequal even to itself, so it needs a fixed look of its own, here that of 0.
        // Values past 100 share the look of 100.
        QCOMPARE(tray_icon_look(std::nan("")), tray_icon_look(0.0));
        QCOMPARE(tray_icon_look(140.0), tray_icon_look(100.0));
    }

    void small_icons_show_the_ring_alone_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("number");
        QTest::newRow("16 px") << 16 << false;
        QTest::newRow("22 px") << 22 << false;
        QTest::newRow("24 px") << 24 << true;
        QTest::newRow("32 px") << 32 << true;
    }

    void small_icons_show_the_ring_alone() {
        QFETCH(int, size);
        QFETCH(bool, number);
        // 100 % gives the number with the most digits. At 24 px, the smallest size that shows it,
        // the face is only 8 by 8 pixels.
        const QImage face = face_of(tray_icon_image(100.0, size));
        bool plain = true;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                // One pixel of another colour is enough to make the face not plain, so at the
                // small sizes this also shows that the ring stays out of the middle.
                plain = plain && face.pixelColor(x, y).name() == FACE;
            }
        }
        QCOMPARE(!plain, number);
    }
};

}  // namespace quillmere

// The macro stands outside the namespace because it defines main(), which must be global.
QTEST_MAIN(quillmere::TestTrayIcon)
#include "test_tray_icon.moc"
