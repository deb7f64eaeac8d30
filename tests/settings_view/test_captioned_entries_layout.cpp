#include "settings_view/captioned_entries_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using quillmere::CaptionedEntriesLayout;

Q_DECLARE_METATYPE(std::function<void(QLabel&)>)

namespace {

const QString SHORT_CAPTION = QStringLiteral("Output share");
const QString LONG_CAPTION =
    QStringLiteral("A caption of many words that wraps before it fits beside its entry");

// A row of two pairs whose first caption can be changed after the row was laid out.
struct Row {
    QWidget widget;
    CaptionedEntriesLayout* layout = new CaptionedEntriesLayout;
    QLabel* first = new QLabel(&widget);
    QLabel* second = new QLabel(QStringLiteral("Cache hit share"), &widget);

    explicit Row(const QString& first_caption) {
        first->setText(first_caption);
        for (QLabel* caption : {first, second}) {
            caption->setWordWrap(true);
        }
        layout->setContentsMargins(0, 0, 0, 0);
        layout->add_pair(first, new QLineEdit(&widget), 72);
        layout->add_pair(second, new QLineEdit(&widget), 72);
        widget.setLayout(layout);
    }
};

// What the layout says at each of these widths: whether the pairs share a line, and its height.
QList<std::pair<bool, int>> answers(const CaptionedEntriesLayout& layout) {
    QList<std::pair<bool, int>> seen;
    for (int width = 200; width <= 700; width += 25) {
        seen.append({layout.side_by_side(width), layout.heightForWidth(width)});
    }
    return seen;
}

}  // namespace

class TestCaptionedEntriesLayout : public QObject {
    Q_OBJECT
  private slots:
    // The measure of a caption is kept between passes; a caption that changes after a pass must
    // be measured afresh, as a row built with it from the start would be.
    void a_changed_caption_is_measured_afresh_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<std::function<void(QLabel&)>>("change");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QFont>("after_font");
        QFont larger = QApplication::font();
        larger.setPixelSize(22);
        QTest::newRow("longer text")
            << SHORT_CAPTION
            << std::function<void(QLabel&)>([](QLabel& caption) { caption.setText(LONG_CAPTION); })
            << LONG_CAPTION << QApplication::font();
        QTest::newRow("shorter text")
            << LONG_CAPTION
            << std::function<void(QLabel&)>([](QLabel& caption) { caption.setText(SHORT_CAPTION); })
            << SHORT_CAPTION << QApplication::font();
        QTest::newRow("larger font")
            << LONG_CAPTION
            << std::function<void(QLabel&)>([larger](QLabel& caption) { caption.setFont(larger); })
            << LONG_CAPTION << larger;
    }
    void a_changed_caption_is_measured_afresh() {
        QFETCH(QString, before);
        QFETCH(std::function<void(QLabel&)>, change);
        QFETCH(QString, after);
        QFETCH(QFont, after_font);

        Row changed(before);
        const auto first_answers = answers(*changed.layout);
        change(*changed.first);
        Row fresh(after);
        fresh.first->setFont(after_font);

        QCOMPARE(answers(*changed.layout), answers(*fresh.layout));
        // The change made a difference at all, or the comparison shows nothing.
        QVERIFY(answers(*fresh.layout) != first_answers);
    }

    // Where the captions can wrap into two lines at most and still leave the entries their
    // width, the pairs share a line; a pixel less and they stack.
    void pairs_stack_exactly_where_two_lines_no_longer_fit() {
        Row row(LONG_CAPTION);
        int widest_stacked = 0;
        for (int width = 150; width <= 1200; ++width) {
            if (!row.layout->side_by_side(width)) {
                widest_stacked = width;
            }
        }
        QVERIFY(widest_stacked > 150 && widest_stacked < 1200);
        // At the first width that fits, each caption keeps to two lines or fewer.
        const int fitting = widest_stacked + 1;
        row.widget.resize(fitting, row.layout->heightForWidth(fitting));
        row.layout->activate();
        for (QLabel* caption : {row.first, row.second}) {
            const int lines =
                caption->heightForWidth(caption->width()) / caption->fontMetrics().height();
            QVERIFY2(lines <= 2, qPrintable(QStringLiteral("\"%1\" takes %2 lines at %3 px")
                                                .arg(caption->text())
                                                .arg(lines)
                                                .arg(caption->width())));
        }
        // A pixel narrower for the first caption would take it to three lines: the narrowest.
        const int first_width = row.first->width();
        QVERIFY(row.first->heightForWidth(first_width - 1) / row.first->fontMetrics().height() > 2);
    }

    // A widget added as to any layout would sit unplaced; the layout says so instead of dropping
    // it without a word.
    void an_item_added_alone_is_refused_aloud() {
        Row row(SHORT_CAPTION);
        auto* lone = new QLabel(QStringLiteral("Alone"), &row.widget);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("add_pair")));
        row.layout->addWidget(lone);
        QCOMPARE(row.layout->count(), 4);
        QCOMPARE(row.layout->indexOf(lone), -1);
    }
};

QTEST_MAIN(TestCaptionedEntriesLayout)
#include "test_captioned_entries_layout.moc"
