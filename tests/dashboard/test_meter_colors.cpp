/*
 * Checks the two functions that derive darker and paler shades of a meter colour, given and
 * returned as #rrggbb text. One table fixes the results for the default factors, a second test
 * passes its own factors, and the last feeds both functions text they cannot read as a colour,
 * which must come back as it was.
 */
#include "dashboard/meter_colors.h"

#include <QTest>

#include <string>

namespace quillmere {

class TestMeterColors : public QObject {
    Q_OBJECT
  private slots:
    void zone_tones_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("muted");
        QTest::addColumn<QString>("lightened");
        // Muting scales each channel by about 0.38, so ff (255) becomes 60 (96). Lightening moves
        // each channel about 0.35 of the way to 255, so 88 (136) becomes b1 (177).
        QTest::newRow("GREEN") << "#00ff88"
                               << "#006033"
                               << "#59ffb1";
        QTest::newRow("CYAN") << "#00d4ff"
                              << "#005060"
                              << "#59e3ff";
        QTest::newRow("ORANGE") << "#ffaa00"
                                << "#604000"
                                << "#ffc759";
        QTest::newRow("RED") << "#ff4d4d"
                             << "#601d1d"
                             << "#ff8b8b";
        // Hex digits are read in either case, but the result is in lower case, the same as for
        // RED.
        QTest::newRow("upper-case digits") << "#FF4D4D"
                                           << "#601d1d"
                                           << "#ff8b8b";
    }
    void zone_tones() {
        QFETCH(QString, color);
        QFETCH(QString, muted);
        QFETCH(QString, lightened);
        QCOMPARE(QString::fromStdString(mute(color.toStdString())), muted);
        QCOMPARE(QString::fromStdString(lighten(color.toStdString())), lightened);
    }

    void factors_are_honoured() {
        // Channel 80 is 128, and half of it is 64, hex 40.
        QCOMPARE(QString::fromStdString(mute("#808080", 0.5)), QStringLiteral("#404040"));
        QCOMPARE(QString::fromStdString(lighten("#000000", 1.0)), QStringLiteral("#ffffff"));
        QCOMPARE(QString::fromStdString(mute("#ffffff", 0.0)), QStringLiteral("#000000"));
    }

    void text_that_is_no_colour_comes_back_unchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "white";
        QTest::newRow("short") << "#fff";
        QTest::newRow("no hash") << "00ff88";
        QTest::newRow("not hex") << "#00gg88";
        // Has the hash and the right length, so only a check of each digit turns it away; a signed
        // number parser would accept the -1.
        QTest::newRow("sign") << "#-1ff88";
    }
    void text_that_is_no_colour_comes_back_unchanged() {
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(mute(text.toStdString())), text);
        QCOMPARE(QString::fromStdString(lighten(text.toStdString())), text);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestMeterColors)
#include "test_meter_colors.moc"
