/*
 * Builds the style sheets of the form's widgets by filling colours from the ocean palette into
 * fixed templates. The numbered places are filled in argument order, and a number used several
 * times gets the same colour throughout. The type selectors also match subclasses, so the
 * QLineEdit rules reach FormEntry.
 */
#include "settings_view/form_style.h"

#include "ui/ocean.h"
#include "ui/widget_style.h"

namespace quillmere {

QString entry_style() {
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 2px solid %3; border-radius: 6px; "
               "padding: 3px 6px; }")
        .arg(qstr(ocean::bg), qstr(ocean::text_main), qstr(ocean::glass_border));
}

QString masked_entry_style(QChar mask) {
    // The property takes the character's code as a decimal number, so a mask of "*" is written as
    // 42. The second rule adds to the first, as the two set different properties.
    return entry_style() +
           QStringLiteral(" QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode());
}

// The drop-down part rounds its right corners by the same 6px as the box, so its fill does not
// stick out at the edge.
QString option_menu_style() {
    return QStringLiteral(
               "QComboBox { background: %1; color: %2; border: none; border-radius: 6px; "
               "padding: 4px 8px; }"
               " QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: right; "
               "width: 26px; background: %3; border-top-right-radius: 6px; "
               "border-bottom-right-radius: 6px; }"
               " QComboBox::drop-down:hover { background: %4; }"
               " QComboBox::down-arrow { image: none; }"
               " QComboBox QAbstractItemView { background: %5; color: %2; "
               "selection-background-color: %3; border: 1px solid %3; outline: none; }")
        .arg(qstr(ocean::bg), qstr(ocean::text_main), qstr(ocean::glass_border),
             qstr(ocean::accent_hover), qstr(ocean::glass));
}

QString primary_button_style() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
               "padding: 7px 12px; } QPushButton:hover { background: %3; }"
               " QPushButton:disabled { background: %3; }")
        .arg(qstr(ocean::accent), qstr(ocean::on_accent), qstr(ocean::accent_hover));
}

// The 1px border and 6px padding above and below add up to the primary button's 7px, so both kinds
// come out equally tall in the same font.
QString outline_button_style(std::string_view text_color) {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; "
               "border-radius: 10px; padding: 6px 12px; } QPushButton:hover { background: %2; }")
        .arg(qstr(text_color), qstr(ocean::glass_border));
}

}  // namespace quillmere
