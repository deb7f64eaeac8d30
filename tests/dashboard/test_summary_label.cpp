/*
 * Checks how the summary label breaks its text at separators and what size it asks for. Widths are
 * measured with the label's own font, so the expectations don't depend on which font the machine
 * supplies. The first test narrows the width step by step, and the second ties height and minimum
 * width to the same line breaking.
 */
#include "dashboard/summary_label.h"

#include <QTest>

#include <algorithm>

namespace quillmere {

namespace {

const QString SEPARATOR = QStringLiteral("  |  ");
const QString TEXT = QStringLiteral(
    "Last updated: 09:05:07  |  session from $12.00  |  bought: $20.00  |  "
    "deepseek-v4-flash @ $0.387/M");

int advance(const SummaryLabel& label, const QString& text) {
    return QFontMetrics(label.font()).horizontalAdvance(text);
}

}  // namespace

class TestSummaryLabel : public QObject {
    Q_OBJECT
  private slots:
    void breaks_only_between_parts() {
        SummaryLabel label(SEPARATOR);
        label.setText(TEXT);
        const QString first_two = QStringLiteral("Last updated: 09:05:07  |  session from $12.00");

        QCOMPARE(label.lines_for(advance(label, TEXT)), QStringList{TEXT});
        const QString last_two = QStringLiteral("bought: $20.00  |  deepseek-v4-flash @ $0.387/M");
        // Which pair is wider depends on the font; the larger width holds either pair, but not
        // three parts.
        const int two_lines = std::max(advance(label, first_two), advance(label, last_two));
        QCOMPARE(label.lines_for(two_lines), (QStringList{first_two, last_two}));
        // One pixel short of the first pair: its second part moves down and the third joins it, so
        // lines fill greedily from the start.
        QCOMPARE(label.lines_for(advance(label, first_two) - 1),
                 (QStringList{"Last updated: 09:05:07", "session from $12.00  |  bought: $20.00",
                              "deepseek-v4-flash @ $0.387/M"}));
        // Narrower than a part: the part stays whole on its own line.
        QCOMPARE(label.lines_for(10).size(), 4);
        QCOMPARE(label.text(), TEXT);
    }

    void asks_for_the_height_of_its_lines() {
        SummaryLabel label(SEPARATOR);
        label.setContentsMargins(0, 8, 0, 0);
        label.setText(TEXT);
        const int line = QFontMetrics(label.font()).lineSpacing();
        // The 8 is the top margin, added once to the height of the lines.
        QCOMPARE(label.heightForWidth(advance(label, TEXT)), 8 + line);
        QCOMPARE(label.heightForWidth(10), 8 + 4 * line);
        // A part is not split, so the widest one sets the minimum width.
        QCOMPARE(label.minimumSizeHint().width(),
                 advance(label, QStringLiteral("deepseek-v4-flash @ $0.387/M")));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestSummaryLabel)
#include "test_summary_label.moc"
