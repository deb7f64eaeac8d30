#include "ui/emoji_text.h"
#include "ui/fonts.h"

#include <QtTest>

using namespace quillmere;

namespace {

QString in_emoji_font(const QString& run) {
    return QStringLiteral("<span style=\"font-family:'%1'\">%2</span>")
        .arg(emoji_font_family(), run);
}

}  // namespace

class TestEmojiText : public QObject {
    Q_OBJECT
  private slots:
    void emoji_runs_in_the_emoji_font_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no emoji") << QStringLiteral("Verified") << QStringLiteral("Verified");
        QTest::newRow("markup characters escaped")
            << QStringLiteral("a < b & c > \"d\"")
            << QStringLiteral("a &lt; b &amp; c &gt; &quot;d&quot;");
        QTest::newRow("emoji then text")
            << QStringLiteral("✅ Verified") << in_emoji_font(QStringLiteral("✅")) + " Verified";
        QTest::newRow("emoji between markup characters")
            << QStringLiteral("<🔴>") << "&lt;" + in_emoji_font(QStringLiteral("🔴")) + "&gt;";
        QTest::newRow("variation selector stays with its emoji")
            << QStringLiteral("⚙️ Settings")
            << in_emoji_font(QStringLiteral("⚙\uFE0F")) + " Settings";
        QTest::newRow("joined sequence is one run")
            << QStringLiteral("👩\u200D💻 dev") << in_emoji_font(QStringLiteral("👩\u200D💻")) + " dev";
        QTest::newRow("adjacent emoji share a run")
            << QStringLiteral("🔄🆕 go") << in_emoji_font(QStringLiteral("🔄🆕")) + " go";
        QTest::newRow("text after a run starts a new one")
            << QStringLiteral("🚨 A 🚨")
            << in_emoji_font(QStringLiteral("🚨")) + " A " + in_emoji_font(QStringLiteral("🚨"));
        QTest::newRow("joiner between letters stays text")
            << QStringLiteral("x\u200Dy") << QStringLiteral("x\u200Dy");
        QTest::newRow("selector after a letter stays text")
            << QStringLiteral("a\uFE0F") << QStringLiteral("a\uFE0F");
    }
    void emoji_runs_in_the_emoji_font() {
        QFETCH(QString, plain);
        QFETCH(QString, html);
        QCOMPARE(emoji_html(plain), html);
    }

    void label_keeps_its_plain_text() {
        EmojiLabel label;
        label.set_text(QStringLiteral("⚠️ <b>"));
        QCOMPARE(label.plain_text(), QStringLiteral("⚠️ <b>"));
        QCOMPARE(label.textFormat(), Qt::RichText);
        label.set_text(QStringLiteral("<b>"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral("<b>"));
    }
};

QTEST_MAIN(TestEmojiText)
#include "test_emoji_text.moc"
