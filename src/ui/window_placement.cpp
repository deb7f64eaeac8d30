#include "ui/window_placement.h"

#include <algorithm>

namespace quillmere {

QPoint position_beside(const QRect& anchor, const QSize& size, const QRect& available, int gap) {
    // QRect's right and bottom are the last pixels inside it.
    const int screen_end_x = available.x() + available.width();
    const int screen_end_y = available.y() + available.height();
    int x = anchor.x() + anchor.width() + gap;
    if (x + size.width() > screen_end_x) {
        const int left = anchor.x() - gap - size.width();
        x = left >= available.x() ? left : screen_end_x - size.width();
    }
    // A window wider or taller than the screen keeps its title bar on it.
    x = std::max(x, available.x());
    const int y = std::max(std::min(anchor.y(), screen_end_y - size.height()), available.y());
    return {x, y};
}

}  // namespace quillmere
