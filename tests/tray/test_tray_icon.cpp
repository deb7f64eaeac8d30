#include "model/usage.h"
#include "tray/tray_icon_image.h"
#include "tray/tray_tooltip.h"
#include "ui/ocean.h"

#include <QtTest>

#include <cmath>

namespace quillmere {
namespace {

// A point in the middle of the ring's width, `degrees` clockwise from twelve o'clock, on an icon
// of 64 px.
QPoint on_ring(double degrees) {
    const double radians = degrees * M_PI / 180.0;
    return {static_cast<int>(32 + 26.5 * std::sin(radians)),
            static_cast<int>(32 - 26.5 * std::cos(radians))};
}

QString hex(std::string_view color) {
    return QString::fromLatin1(color.data(), static_cast<qsizetype>(color.size()));
}

}  // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

  private slots:
    void tooltip_and_ring_colour_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("ring");

        QTest::newRow("0 %")
            << 20.0 << 0.0 << "Quillmere — $20.00 left of $20.00 (0.0 % used)\nnot enough data yet"
            << hex(ocean::glass_border);
        QTest::newRow("30 %") << 14.0 << 30.0
                              << "Quillmere — $14.00 left of $20.00 (30.0 % used)\nnot enough "
                                 "data yet"
                              << hex(ZONES[1].color);
        QTest::newRow("60 %") << 8.0 << 60.0
                              << "Quillmere — $8.00 left of $20.00 (60.0 % used)\nnot enough "
                                 "data yet"
                              << hex(ZONES[2].color);
        QTest::newRow("85 %") << 3.0 << 85.0
                              << "Quillmere — $3.00 left of $20.00 (85.0 % used)\nnot enough "
                                 "data yet"
                              << hex(ZONES[3].color);
    }

    void tooltip_and_ring_colour() {
        QFETCH(double, balance);
        QFETCH(double, percent);
        QFETCH(QString, tooltip);
        QFETCH(QString, ring);

        QCOMPARE(QString::fromStdString(
                     tray_tooltip(balance, 20.0, percent, "USD", "not enough data yet")),
                 tooltip);
        const QImage icon = tray_icon_image(percent, 64);
        QCOMPARE(icon.pixelColor(on_ring(10)).name(), ring);
        // Past the percent the ring shows its empty track.
        QCOMPARE(icon.pixelColor(on_ring(percent * 3.6 + 10)).name(), hex(ocean::glass_border));
    }

    void yuan_account_in_yuan() {
        QCOMPARE(
            QString::fromStdString(tray_tooltip(30.0, 100.0, 70.0, "CNY", "≈ 5 h 0 min left")),
            QStringLiteral("Quillmere — ¥30.00 left of ¥100.00 (70.0 % used)\n≈ 5 h 0 min left"));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestTrayIcon)
#include "test_tray_icon.moc"
