#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quillmere {

// Where a window of `size` (frame included) goes beside `anchor` (another window's frame), `gap`
// pixels apart and level with its top: to the right where that fits in `available` (the screen's
// work area), else to the left, else as far right as the screen allows. It never leaves
// `available` where it fits in it at all, as a window manager would place it.
QPoint position_beside(const QRect& anchor, const QSize& size, const QRect& available, int gap);

}  // namespace quillmere
