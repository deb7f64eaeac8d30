/*
 * Builds a label with its font and optional colour; the parent owns it, and without a parent the
 * caller must delete it.
 */
#include "ui/make_label.h"

#include "ui/fonts.h"
#include "ui/widget_style.h"

#include <QLabel>

namespace quillmere {

QLabel* make_label(const QString& text, int pixel_size, bool bold, std::string_view color,
                   QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(pixel_size, bold));
    if (!color.empty()) {
        set_text_color(label, color);
    }
    return label;
}

}  // namespace quillmere
