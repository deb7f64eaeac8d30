#pragma once

#include <QChar>
#include <QString>

#include <string_view>

namespace quillmere {

// Style sheets of the settings form's widgets, all in the palette's colours.

// Text entries; a masked entry also gets its mask character.
QString entry_style();
QString masked_entry_style(QChar mask);

// Both option menus: the face, the arrow button and the drop-down list.
QString option_menu_style();

// The accent-coloured save button.
QString primary_button_style();

// Transparent buttons with a thin border, in the given text colour.
QString outline_button_style(std::string_view text_color);

}  // namespace quillmere
