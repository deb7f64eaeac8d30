#pragma once

#include <QSize>

#include <optional>

namespace quillmere {

inline constexpr int FITTED_WINDOW_WIDTH = 460;
inline constexpr int MAX_FITTED_WINDOW_HEIGHT = 760;

// The size that lets the window's content show in full, or nothing when the window is already
// tall enough. A fitted window is never made shorter and is put back to its design width.
std::optional<QSize> fitted_window_size(const QSize& current, int content_height);

}  // namespace quillmere
