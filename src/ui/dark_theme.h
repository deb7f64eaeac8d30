#pragma once

class QApplication;

namespace quillmere {

// Fusion with a dark, blue-accented palette; what no widget styles itself takes these colours.
void apply_dark_theme(QApplication& app);

}  // namespace quillmere
