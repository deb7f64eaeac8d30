/*
 * Converts UTF-8 text and sets or reads text colours through a widget's palette.
 */
#include "ui/widget_style.h"

#include <QPalette>
#include <QWidget>

namespace quillmere {

QString qstr(std::string_view text) {
    // The size is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void set_text_color(QWidget* widget, std::string_view color) {
    // Changes a copy of the palette, so the other roles keep their colours.
    QPalette palette = widget->palette();
    const QColor value(qstr(color));
    palette.setColor(QPalette::WindowText, value);
    palette.setColor(QPalette::ButtonText, value);
    palette.setColor(QPalette::Text, value);
    widget->setPalette(palette);
}

QString text_color(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText).name();
}

}  // namespace quillmere
