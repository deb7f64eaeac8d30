#pragma once

#include <QString>

#include <string_view>

class QWidget;

namespace quillmere {

QString qstr(std::string_view text);

// Sets the colour a widget draws its text in (labels: WindowText; buttons: ButtonText).
void set_text_color(QWidget* widget, std::string_view color);

// The colour a label currently draws its text in, as "#rrggbb".
QString text_color(const QWidget* widget);

}  // namespace quillmere
