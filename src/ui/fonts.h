#pragma once

#include <QFont>
#include <QString>

namespace quillmere {

// All font sizes of the window are pixel sizes.
QFont ui_font(int pixel_size, bool bold = false);

// The family that draws emoji in colour ("Segoe UI Emoji" where installed).
QString emoji_font_family();

}  // namespace quillmere
