#include "dashboard/window_fit.h"

#include <algorithm>

namespace quillmere {

std::optional<QSize> fitted_window_size(const QSize& current, int content_height) {
    const int height = std::min(MAX_FITTED_WINDOW_HEIGHT, content_height);
    // A window the user made taller than the cap would otherwise shrink to it.
    if (height <= current.height()) {
        return std::nullopt;
    }
    return QSize(FITTED_WINDOW_WIDTH, height);
}

}  // namespace quillmere
