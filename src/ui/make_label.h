#pragma once

#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace quillmere {

// A label in the window's font at a pixel size; an empty colour keeps the theme's text colour.
QLabel* make_label(const QString& text, int pixel_size, bool bold, std::string_view color,
                   QWidget* parent);

}  // namespace quillmere
