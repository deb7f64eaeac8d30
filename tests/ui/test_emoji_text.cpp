/*
 * Checks that emoji_html() puts emoji runs in a span naming the emoji font and escapes the rest,
 * that EmojiLabel measures as a QLabel with the same text does, and that it repaints an unchanged
 * emoji from a stored copy. The measuring test keeps a plain QLabel beside the label and makes
 * each change to both before comparing them. The drawing tests count calls to draw_afresh()
 * through a subclass, so the window must be exposed and its paints settled before the count is
 * read.
 */
#include "ui/emoji_text.h"
#include "ui/fonts.h"

#include <QtTest>

using namespace quillmere;

namespace {

// Paints what is pending, then what those paints asked for after them.
void settle() {
    // One pass delivers the posted events and then whatever else the loop has waiting; the later
    // passes pick up events posted while the earlier ones were handled. The count is fixed so that
    // a widget that keeps asking for repaints cannot hold the test here.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// An emoji label that counts the times it draws its text afresh rather than copies it.
class CountingEmojiLabel : public EmojiLabel {
  public:
    using EmojiLabel::EmojiLabel;
    // Grows across the whole life of the label, so a test takes the value after the first paints
    // and compares differences from there.
    int fresh_drawings = 0;

  protected:
    // Counts and then hands over to the real drawing, so the label fills its copy and looks just
    // as it would without the counter.
    void draw_afresh(QPaintEvent* event) override {
        ++fresh_drawings;
        EmojiLabel::draw_afresh(event);
    }
};

// The markup expected for one run. Both arguments go into a single arg() call, which fills the two
// places at once, so a run is never searched for place markers itself. The run is not escaped
// here, which is enough for the emoji the rows pass in.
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
        // U+FE0F asks for the colour form of the character before it. Left outside the span it
        // would be set in the text font, apart from the character it applies to.
        QTest::newRow("variation selector stays with its emoji")
            << QStringLiteral("⚙️ Settings")
            << in_emoji_font(QStringLiteral("⚙\uFE0F")) + " Settings";
        // U+200D joins the emoji on either side into one picture. All three code points must stay
        // in one span, or the two emoji would be drawn separately.
        QTest::newRow("joined sequence is one run")
            << QStringLiteral("👩\u200D💻 dev") << in_emoji_font(QStringLiteral("👩\u200D💻")) + " dev";
        QTest::newRow("adjacent emoji share a run")
            << QStringLiteral("🔄🆕 go") << in_emoji_font(QStringLiteral("🔄🆕")) + " go";
        // The letter and both spaces end the first run, so the second emoji needs a span of its
        // own.
        QTest::newRow("text after a run starts a new one")
            << QStringLiteral("🚨 A 🚨")
            << in_emoji_font(QStringLiteral("🚨")) + " A " + in_emoji_font(QStringLiteral("🚨"));
        // A joiner or a variation selector does not start an emoji run by itself: with no emoji
        // beside it, it passes through without a span.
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

    // plain_text() gives back what was set, not the markup made from it. The format follows each
    // new text: rich with an emoji, plain without one. If RichText stayed on for the second text,
    // "<b>" would be read as a tag and vanish from the screen.
    void label_keeps_its_plain_text() {
        EmojiLabel label;
        label.set_text(QStringLiteral("⚠️ <b>"));
        QCOMPARE(label.plain_text(), QStringLiteral("⚠️ <b>"));
        QCOMPARE(label.textFormat(), Qt::RichText);
        label.set_text(QStringLiteral("<b>"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral("<b>"));
    }
    // The label measures a text with emoji itself; layouts must get from it exactly what QLabel
    // would tell them, before and after its text or font changes.
    void measures_as_a_plain_label_would_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("style_sheet");
        const QString note = QStringLiteral(
            "💡 Scroll the mouse wheel over the dashboard to adjust transparency (35-100%).");
        QTest::newRow("dot") << QStringLiteral("🔴") << 14 << false << QString();
        QTest::newRow("verified") << QStringLiteral("✅ Verified") << 12 << false << QString();
        QTest::newRow("verified, Chinese")
            << QStringLiteral("✅ 已验证") << 12 << false << QString();
        QTest::newRow("alert") << QStringLiteral("🚨 Budget limit reached") << 13 << false
                               << QString();
        QTest::newRow("wrapped note") << note << 10 << true << QString();
        QTest::newRow("wrapped note, Chinese")
            << QStringLiteral("💡 在仪表盘上滚动鼠标滚轮可调整透明度（35-100%）。") << 10 << true
            << QString();
        // The sheet is set on the window and reaches both labels, because a QLabel selector also
        // matches classes derived from QLabel.
        QTest::newRow("style sheet font and padding")
            << QStringLiteral("✅ Verified") << 12 << false
            << QStringLiteral("QLabel { font: bold 15px; padding: 2px 5px; }");
        QTest::newRow("style sheet, wrapped")
            << note << 10 << true << QStringLiteral("QLabel { font-size: 13px; }");
        QTest::newRow("no emoji") << QStringLiteral("Verified") << 12 << false << QString();
    }
    void measures_as_a_plain_label_would() {
        QFETCH(QString, plain);
        QFETCH(int, pixels);
        QFETCH(bool, wrap);
        QFETCH(QString, style_sheet);
        QWidget window;
        window.setStyleSheet(style_sheet);
        auto* label = new EmojiLabel(plain, &window);
        auto* twin = new QLabel(&window);
        // The twin takes over the label's own format and markup, so any difference in size comes
        // from the measuring and not from the text.
        twin->setTextFormat(label->textFormat());
        twin->setText(label->text());
        for (QLabel* each : {static_cast<QLabel*>(label), twin}) {
            each->setFont(ui_font(pixels));
            each->setWordWrap(wrap);
        }
        // A failed QCOMPARE or QVERIFY2 returns from this lambda only, so the test has to ask
        // currentTestFailed() after a call before it goes on to the next change.
        const auto same_measures = [&](const char* when) {
            QCOMPARE(label->sizeHint(), twin->sizeHint());
            QCOMPARE(label->minimumSizeHint(), twin->minimumSizeHint());
            // Covers no width given (-1), widths too small for any word, and the neighbours 150
            // and 151, where a rounding difference of one pixel could move a line break.
            for (const int width : {-1, 0, 1, 40, 97, 150, 151, 233, 300, 420, 1000}) {
                QVERIFY2(label->heightForWidth(width) == twin->heightForWidth(width),
                         qPrintable(QStringLiteral("%1, at %2 px: %3 against %4")
                                        .arg(QLatin1String(when))
                                        .arg(width)
                                        .arg(label->heightForWidth(width))
                                        .arg(twin->heightForWidth(width))));
            }
        };
        same_measures("first");
        if (QTest::currentTestFailed()) {
            return;
        }
        // The added text holds an emoji, so the "no emoji" row turns from plain to rich text here.
        // That is why the twin's format is copied again along with its text.
        label->set_text(plain + QStringLiteral(" ⚠️ and more words"));
        twin->setTextFormat(label->textFormat());
        twin->setText(label->text());
        same_measures("new text");
        if (QTest::currentTestFailed()) {
            return;
        }
        // The text stays the same here, so sizes remembered from the earlier calls must be dropped
        // because of the font, margins or minimum width alone. For the 12 px rows the font becomes
        // 17 px bold.
        for (QLabel* each : {static_cast<QLabel*>(label), twin}) {
            each->setFont(ui_font(pixels + 5, true));
            each->setContentsMargins(3, 1, 4, 2);
            each->setMinimumWidth(120);
        }
        same_measures("new font and margins");
        if (QTest::currentTestFailed()) {
            return;
        }
        // Turns wrapping on for the rows that began without it and off for the others, so both
        // directions of the change are covered.
        for (QLabel* each : {static_cast<QLabel*>(label), twin}) {
            each->setWordWrap(!wrap);
        }
        same_measures("the other wrap");
        if (QTest::currentTestFailed()) {
            return;
        }
        for (QLabel* each : {static_cast<QLabel*>(label), twin}) {
            each->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        }
        same_measures("another alignment");
    }

    // The alert dot flashes every 900 ms for as long as the alert lasts: its emoji is drawn
    // (on screen, then into the copy) once and copied after; only a change of what it looks like
    // draws it afresh.
    void emoji_is_drawn_once_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("more_drawings");
        QTest::newRow("blank and back, again and again") << "flash" << 0;
        // The copy holds one text: the first emoji is drawn again when it comes back.
        QTest::newRow("another emoji in between") << "other" << 4;
        QTest::newRow("another font") << "font" << 2;
        QTest::newRow("another size") << "size" << 2;
        // setAlignment() sends no event: the copy must not show the emoji where it was.
        QTest::newRow("another alignment") << "alignment" << 2;
    }

    void emoji_is_drawn_once() {
        QFETCH(QString, change);
        QFETCH(int, more_drawings);
        QWidget window;
        window.resize(120, 60);
        auto* label = new CountingEmojiLabel(QStringLiteral("🔴"), &window);
        label->setGeometry(10, 10, 40, 30);
        label->setFont(ui_font(14));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        const int first_drawings = label->fresh_drawings;
        QCOMPARE(first_drawings, 2);
        // Grabbed after the count was taken, so a fresh drawing made for this picture would show
        // up in the difference checked at the end. The "flash" row allows none.
        const QImage first = label->grab().toImage();

        // Even steps blank the label and odd steps bring 🔴 back, at steps 1 and 3. A new font,
        // size or alignment comes at step 1, so the return of 🔴 costs two drawings there and none
        // at step 3. "other" draws 🟢 and then 🔴 within step 1, two drawings each, which makes 4.
        for (int step = 0; step < 4; ++step) {
            if (change == "other" && step == 1) {
                label->set_text(QStringLiteral("🟢"));
                // Paints 🟢 before the text is replaced below. Without this the two changes would
                // end in one paint and 🟢 would never reach the copy.
                settle();
            } else if (change == "font" && step == 1) {
                label->setFont(ui_font(16));
            } else if (change == "size" && step == 1) {
                label->resize(44, 30);
            } else if (change == "alignment" && step == 1) {
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            label->set_text(step % 2 ? QStringLiteral("🔴") : QString());
            settle();
        }
        QCOMPARE(label->fresh_drawings - first_drawings, more_drawings);
        // Step 3 leaves 🔴 showing, so with nothing else changed the label must match its first
        // picture pixel for pixel.
        if (change == "flash") {
            QCOMPARE(label->grab().toImage(), first);
        }
    }

    // Drawn from the copy, the label looks as the plain label it is would draw itself.
    void copy_looks_like_the_label() {
        QWidget window;
        window.resize(200, 60);
        auto* label = new CountingEmojiLabel(QStringLiteral("⚠️ Approaching limit"), &window);
        auto* plain = new QLabel(&window);
        // The plain label gets the same markup, font and size as the label under test, so the two
        // pictures may be compared exactly. They differ only in position, which grab() leaves out.
        plain->setTextFormat(Qt::RichText);
        plain->setText(emoji_html(QStringLiteral("⚠️ Approaching limit")));
        for (QLabel* each : {static_cast<QLabel*>(label), plain}) {
            each->setFont(ui_font(12));
            each->resize(190, 24);
        }
        plain->move(0, 30);
        window.show();
        // A window that is not exposed is not painted, and without a paint there would be no copy
        // to compare.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QCOMPARE(label->fresh_drawings, 2);
        QCOMPARE(label->grab().toImage(), plain->grab().toImage());
    }
};

QTEST_MAIN(TestEmojiText)
#include "test_emoji_text.moc"
