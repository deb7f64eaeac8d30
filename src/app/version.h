/*
 * Holds the constants that the window's footer shows or opens.
 */
#pragma once

#include "words/wording.h"

#include <string_view>

namespace quillmere {

inline constexpr std::string_view VERSION = "1.0.0";
// The macro only marks the text for translation; build_ui looks it up under the same "Window"
// context.
inline constexpr std::string_view CREDIT =
    QT_TRANSLATE_NOOP("Window", "Made with care by the Quillmere contributors");
inline constexpr std::string_view PROJECT_PAGE = "https://github.com/quillmere/quillmere";

}  // namespace quillmere
