#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace quillmere;

class TestFonts : public QObject {
    Q_OBJECT
  private slots:
    // The text fonts name only families the font database has, in the order of preference, as
    // Qt's own (slower) look-up of each name finds them; the first of them is the one drawn.
    void text_fonts_name_installed_families_only() {
        QStringList expected;
        for (const char* name : {"Segoe UI", "Noto Sans", "DejaVu Sans"}) {
            if (QFontDatabase::hasFamily(QLatin1String(name))) {
                expected << QLatin1String(name);
            }
        }
        // The test machine's fonts include DejaVu Sans.
        QVERIFY(!expected.isEmpty());
        const QFont font = ui_font(12, true);
        QCOMPARE(font.families(), expected);
        QCOMPARE(QFontInfo(font).family(), expected.first());
        QCOMPARE(font.pixelSize(), 12);
        QVERIFY(font.bold());
    }

    // Emoji are set in Segoe UI Emoji where it is installed, else in Noto Color Emoji.
    void emoji_in_the_installed_colour_font() {
        const QString expected = QFontDatabase::hasFamily(QStringLiteral("Segoe UI Emoji"))
                                     ? QStringLiteral("Segoe UI Emoji")
                                     : QStringLiteral("Noto Color Emoji");
        QCOMPARE(emoji_font_family(), expected);
        QVERIFY(QFontDatabase::hasFamily(emoji_font_family()));
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
