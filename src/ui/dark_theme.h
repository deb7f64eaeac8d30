#pragma once

class QApplication;

namespace quillmere {

// Fusion with a dark, blue-accented palette; what no widget styles itself takes these colours.
// Check boxes in menus are drawn in the palette's colours (MenuIndicatorStyle).
void apply_dark_theme(QApplication& app);

}  // namespace quillmere
