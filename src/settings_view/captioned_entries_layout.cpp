/*
 * Lays out captions with their entry widgets, either all pairs in one row or each pair on a line
 * of its own. The row is chosen as long as it fits with its captions wrapped to two lines.
 * Measuring and placing run through the same arrange functions, told apart by the `place` flag, so
 * the height reported for a width is the height then laid out. The narrowest two-line width of a
 * caption is costly to find, so it is remembered in the pair until invalidate().
 */
#include "settings_view/captioned_entries_layout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace quillmere {
namespace {

// Both gaps are counted for each pair, the last one included, so a pair takes 22 more than its
// caption and entry widths.
constexpr int BEFORE_ENTRY = 8;
constexpr int AFTER_ENTRY = 14;
// Between two pairs that each take a line.
constexpr int LINE_GAP = 4;

}  // namespace

// The layout owns the items, not the widgets: deleting a QWidgetItem leaves its widget to the
// parent widget.
CaptionedEntriesLayout::~CaptionedEntriesLayout() {
    for (const Pair& pair : pairs_) {
        delete pair.caption;
        delete pair.entry;
    }
}

void CaptionedEntriesLayout::add_pair(QLabel* caption, QWidget* entry, int entry_width) {
    addChildWidget(caption);
    addChildWidget(entry);
    pairs_.append({new QWidgetItem(caption), new QWidgetItem(entry), entry_width, std::nullopt});
    invalidate();
}

void CaptionedEntriesLayout::addItem(QLayoutItem* item) {
    // Only pairs are laid out here; a lone item has no place, and its widget would sit unplaced
    // where nobody sees why.
    qWarning(
        "CaptionedEntriesLayout lays out captions and entries given in pairs by add_pair(); "
        "an item added alone is left out");
    delete item;
}

// Even indexes are captions and odd ones entries: index 5 is the entry of the third pair. Null
// beyond the end is how Qt's walks over a layout's items know to stop.
QLayoutItem* CaptionedEntriesLayout::itemAt(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    const Pair& pair = pairs_[index / 2];
    return index % 2 == 0 ? pair.caption : pair.entry;
}

QLayoutItem* CaptionedEntriesLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // Half a pair cannot be laid out: the other half leaves the layout with it.
    const Pair pair = pairs_.takeAt(index / 2);
    QLayoutItem* taken = index % 2 == 0 ? pair.caption : pair.entry;
    // The taken item now belongs to the caller, while the other is deleted here, its widget left
    // alive. The count therefore falls by two for each call.
    delete (index % 2 == 0 ? pair.entry : pair.caption);
    invalidate();
    return taken;
}

int CaptionedEntriesLayout::count() const {
    return static_cast<int>(pairs_.size()) * 2;
}

int CaptionedEntriesLayout::caption_one_line(const Pair& pair) const {
    return pair.caption->sizeHint().width();
}

// The cast to QLabel relies on add_pair(), which accepts nothing else as a caption.
int CaptionedEntriesLayout::caption_two_lines(const Pair& pair) const {
    if (!pair.two_lines_width) {
        const auto* label = static_cast<const QLabel*>(pair.caption->widget());
        const int two_lines = 2 * label->fontMetrics().height();
        const int one_line = caption_one_line(pair);
        // A wrapped text never takes more lines in a wider box, so the narrowest width that
        // holds it in two lines can be halved towards.
        int low = std::min(label->minimumSizeHint().width(), one_line);
        int high = one_line;
        // One line's width is taken to fit without a test. Between 40 and 100, with 63 the
        // narrowest that fits, the widths tried are 70, 55, 63, 59, 61 and 62, and the search ends
        // at 63.
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (label->heightForWidth(middle) > two_lines) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        pair.two_lines_width = low;
    }
    return *pair.two_lines_width;
}

int CaptionedEntriesLayout::caption_height(const Pair& pair, int width) const {
    const QLayoutItem* item = pair.caption;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int CaptionedEntriesLayout::entry_height(const Pair& pair) const {
    return pair.entry->sizeHint().height();
}

int CaptionedEntriesLayout::inner_width(int width) const {
    const QMargins margins = contentsMargins();
    return width - margins.left() - margins.right();
}

// Takes the outer width, margins included, and compares the least room a single row can do with.
bool CaptionedEntriesLayout::side_by_side(int width) const {
    int needed = 0;
    for (const Pair& pair : pairs_) {
        needed += caption_two_lines(pair) + BEFORE_ENTRY + pair.entry_width + AFTER_ENTRY;
    }
    return needed <= inner_width(width);
}

int CaptionedEntriesLayout::arrange(const QRect& inner, bool place) const {
    const QMargins margins = contentsMargins();
    // `inner` has lost its margins already, and side_by_side() takes them off again, so they are
    // added back first.
    if (side_by_side(inner.width() + margins.left() + margins.right())) {
        return arrange_in_one_line(inner, place);
    }
    return arrange_in_lines(inner, place);
}

QList<int> CaptionedEntriesLayout::caption_widths_in_one_line(int width) const {
    // Captions on one line where the row has room, else squeezed towards two lines alike.
    int entries = 0;
    int one_line = 0;
    int two_lines = 0;
    for (const Pair& pair : pairs_) {
        entries += BEFORE_ENTRY + pair.entry_width + AFTER_ENTRY;
        one_line += caption_one_line(pair);
        two_lines += caption_two_lines(pair);
    }
    const int caption_room = width - entries;
    // The row is used only when the two-line widths fit, so the squeeze lies between 0 and 1.
    // Captions of 100 and 60 that could shrink to 50 and 40, with room for 125, give (125 - 90) /
    // (160 - 90) = 0.5 and widths of 75 and 50. The equality test keeps the division from having a
    // zero divisor.
    const double squeeze = one_line <= caption_room || one_line == two_lines
                               ? 1.0
                               : double(caption_room - two_lines) / (one_line - two_lines);
    QList<int> widths;
    for (const Pair& pair : pairs_) {
        const int low = caption_two_lines(pair);
        // The cast rounds down, so rounding does not push the row past its room.
        widths.append(low + int((caption_one_line(pair) - low) * squeeze));
    }
    return widths;
}

int CaptionedEntriesLayout::arrange_in_one_line(const QRect& inner, bool place) const {
    const QList<int> caption_widths = caption_widths_in_one_line(inner.width());
    int height = 0;
    int unsqueezed = 0;
    for (qsizetype i = 0; i < pairs_.size(); ++i) {
        const Pair& pair = pairs_[i];
        // A squeezed caption may wrap, so its height is asked for at the width it will really get;
        // the tallest item sets the height of the row.
        height = std::max({height, caption_height(pair, caption_widths[i]), entry_height(pair)});
        unsqueezed += caption_one_line(pair) + BEFORE_ENTRY + pair.entry_width + AFTER_ENTRY;
    }
    if (!place) {
        return height;
    }
    // Room left over once every caption has its one line goes after the entries, shared alike,
    // the remainder after the last.
    const int spare = std::max(0, inner.width() - unsqueezed);
    const int count = int(pairs_.size());
    int x = inner.left();
    for (qsizetype i = 0; i < pairs_.size(); ++i) {
        const Pair& pair = pairs_[i];
        // A spare of 10 over three pairs is shared as 3, 3 and 4. Without pairs the loop never
        // runs, so there is no division by a zero count.
        const int share = spare / count + (i == count - 1 ? spare % count : 0);
        pair.caption->setGeometry(QRect(x, inner.top(), caption_widths[i], height));
        x += caption_widths[i] + BEFORE_ENTRY;
        const int entry = entry_height(pair);
        // The caption gets the whole row height, the entry keeps its own and is centred: 24 high
        // in a row of 40, it starts 8 down.
        pair.entry->setGeometry(
            QRect(x, inner.top() + (height - entry) / 2, pair.entry_width, entry));
        x += pair.entry_width + AFTER_ENTRY + share;
    }
    return height;
}

int CaptionedEntriesLayout::arrange_in_lines(const QRect& inner, bool place) const {
    // A line for each pair; the entries line up after the widest caption.
    const int width = inner.width();
    int caption_column = 0;
    for (const Pair& pair : pairs_) {
        // Each caption counts with no more than its own entry leaves free: at a width of 200 with
        // an entry of 80, that is 200 - 8 - 80 - 14 = 98.
        caption_column = std::max(caption_column,
                                  std::min(caption_one_line(pair),
                                           width - BEFORE_ENTRY - pair.entry_width - AFTER_ENTRY));
    }
    // A width too small for the entries alone makes the room negative, which no rectangle can use.
    caption_column = std::max(caption_column, 0);
    int height = 0;
    for (const Pair& pair : pairs_) {
        // The gap goes between lines only: lines of 24 and 30 add up to 24 + 4 + 30 = 58.
        if (height > 0) {
            height += LINE_GAP;
        }
        const int line = std::max(caption_height(pair, caption_column), entry_height(pair));
        if (place) {
            const int top = inner.top() + height;
            pair.caption->setGeometry(QRect(inner.left(), top, caption_column, line));
            const int entry = entry_height(pair);
            pair.entry->setGeometry(QRect(inner.left() + caption_column + BEFORE_ENTRY,
                                          top + (line - entry) / 2, pair.entry_width, entry));
        }
        height += line;
    }
    return height;
}

// The preferred size is the single row with no caption wrapped.
QSize CaptionedEntriesLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    for (const Pair& pair : pairs_) {
        width += caption_one_line(pair) + BEFORE_ENTRY + pair.entry_width + AFTER_ENTRY;
        height = std::max({height, pair.caption->sizeHint().height(), entry_height(pair)});
    }
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

// The width is that of the widest pair alone, since pairs can be stacked. The height is still the
// single row's; the taller figure for stacked lines comes from heightForWidth().
QSize CaptionedEntriesLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    int width = 0;
    for (const Pair& pair : pairs_) {
        width = std::max(width, pair.caption->minimumSize().width() + BEFORE_ENTRY +
                                    pair.entry_width + AFTER_ENTRY);
    }
    return {width + margins.left() + margins.right(), sizeHint().height()};
}

int CaptionedEntriesLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Measuring reads only the rectangle's width, so its height can stay 0.
    return arrange(QRect(0, 0, inner_width(width), 0), false) + margins.top() + margins.bottom();
}

// A caption's new text or font changes its two-line width, so the remembered widths are dropped
// along with Qt's own cached state.
void CaptionedEntriesLayout::invalidate() {
    for (const Pair& pair : pairs_) {
        pair.two_lines_width.reset();
    }
    QLayout::invalidate();
}

void CaptionedEntriesLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // Taking the margins off here leaves the same width as inner_width() gives, so the choice
    // between row and lines matches heightForWidth().
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

}  // namespace quillmere
