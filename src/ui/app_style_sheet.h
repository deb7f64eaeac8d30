#pragma once

#include <QString>

namespace quillmere {

// The window's one style sheet, built from the palette: every styled widget is picked out by its
// object name or by its "role" property, so no widget carries a sheet of its own.
QString app_style_sheet();

}  // namespace quillmere
