#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace quillmere;

class TestFonts : public QObject {
    Q_OBJECT
  private slots:
    // The text fonts name only families the font database has, in the order of preference, as
    // Qt's own (slower) look-up of each name finds them; the first of them is the one drawn.
    void text_fonts_name_installed_families_only() {
        QStringList expected;
        for (const char* name : {"Segoe UI", "Noto Sans", "DejaVu Sans", "Microsoft YaHei UI",
                                 "Noto Sans CJK SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei"}) {
            if (QFontDatabase::hasFamily(QLatin1String(name))) {
                expected << QLatin1String(name);
            }
        }
        // The test machine's fonts include DejaVu Sans and Noto Sans CJK.
        QVERIFY(expected.contains(QStringLiteral("DejaVu Sans")));
        QVERIFY(expected.contains(QStringLiteral("Noto Sans CJK SC")));
        const QFont font = ui_font(12, true);
        QCOMPARE(font.families(), expected);
        QCOMPARE(QFontInfo(font).family(), expected.first());
        QCOMPARE(font.pixelSize(), 12);
        QVERIFY(font.bold());
    }

    // Chinese characters are drawn in the first Chinese family named, in the weight asked for,
    // and the Latin letters beside them in the first text family: not in a family Qt picks for
    // each character by itself (the Japanese cut of Noto Sans CJK).
    void chinese_in_the_named_chinese_family_data() {
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << false;
        QTest::newRow("bold") << true;
    }
    void chinese_in_the_named_chinese_family() {
        QFETCH(bool, bold);
        const QFont font = ui_font(9, bold);
        QTextLayout layout(QStringLiteral("累计 Token 用量（估算）"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList drawn_in;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            drawn_in << QStringLiteral("%1 %2").arg(raw.familyName()).arg(raw.weight());
        }
        drawn_in.sort();
        const int weight = bold ? QFont::Bold : QFont::Normal;
        QStringList expected{QStringLiteral("%1 %2").arg(QFontInfo(font).family()).arg(weight),
                             QStringLiteral("Noto Sans CJK SC %1").arg(weight)};
        expected.sort();
        QCOMPARE(drawn_in, expected);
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
