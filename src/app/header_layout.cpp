/*
 * Places two items side by side, or one above the other when the width is too small. The height
 * for a width and the final placement share one fitting test, so the height a parent reserves
 * matches the lines laid out. Further items are kept and counted but get no place.
 */
#include "app/header_layout.h"

#include <QWidget>

#include <algorithm>

namespace quillmere {
namespace {

constexpr int LEADING = 0;
constexpr int TRAILING = 1;

}  // namespace

HeaderLayout::HeaderLayout(QWidget* parent) : QLayout(parent) {}

HeaderLayout::~HeaderLayout() {
    qDeleteAll(items_);
}

void HeaderLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* HeaderLayout::itemAt(int index) const {
    return items_.value(index);
}

// The caller owns the item taken. QList::takeAt, unlike value, requires a valid index, hence the
// range check.
QLayoutItem* HeaderLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int HeaderLayout::count() const {
    return static_cast<int>(items_.size());
}

QSize HeaderLayout::hint_of(int index) const {
    const QLayoutItem* item = items_.value(index);
    // An item whose widget is hidden reports itself empty and so takes no room.
    return item == nullptr || item->isEmpty() ? QSize(0, 0) : item->sizeHint();
}

void HeaderLayout::set_leading_room(int width) {
    leading_room_ = width;
    invalidate();
}

// With a leading hint of 40, a leading room of 120 and a trailing hint of 200, an inner width of
// 300 gives two lines: 320 is counted, not 240.
bool HeaderLayout::fits_one_line(int inner_width) const {
    return std::max(hint_of(LEADING).width(), leading_room_) + hint_of(TRAILING).width() <=
           inner_width;
}

int HeaderLayout::lines_height(bool one_line) const {
    const QSize leading = hint_of(LEADING);
    const QSize trailing = hint_of(TRAILING);
    const QMargins margins = contentsMargins();
    const int inner = one_line ? std::max(leading.height(), trailing.height())
                               : leading.height() + spacing() + trailing.height();
    return margins.top() + inner + margins.bottom();
}

QSize HeaderLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {margins.left() + hint_of(LEADING).width() + hint_of(TRAILING).width() + margins.right(),
            lines_height(true)};
}

// Wide enough for the wider group alone, since the two can stack; the extra height of stacking
// comes from heightForWidth.
QSize HeaderLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    return {margins.left() + std::max(hint_of(LEADING).width(), hint_of(TRAILING).width()) +
                margins.right(),
            lines_height(true)};
}

int HeaderLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return lines_height(fits_one_line(width - margins.left() - margins.right()));
}

void HeaderLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QSize leading = hint_of(LEADING);
    const QSize trailing = hint_of(TRAILING);
    const bool one_line = fits_one_line(inner.width());
    const int line_height =
        one_line ? std::max(leading.height(), trailing.height()) : leading.height();

    if (QLayoutItem* item = items_.value(LEADING)) {
        item->setGeometry(QRect(inner.left(), inner.top(), std::min(leading.width(), inner.width()),
                                line_height));
    }
    if (QLayoutItem* item = items_.value(TRAILING)) {
        const int width = std::min(trailing.width(), inner.width());
        const int top = one_line ? inner.top() : inner.top() + leading.height() + spacing();
        // QRect::right() is left + width - 1, hence the + 1: with inner left 10 and width 300, a
        // group 100 wide starts at 309 + 1 - 100 = 210.
        item->setGeometry(QRect(inner.right() + 1 - width, top, width,
                                one_line ? line_height : trailing.height()));
    }
}

}  // namespace quillmere
