#pragma once

#include <string_view>

namespace quillmere::ocean {

inline constexpr std::string_view bg = "#0a1628";
inline constexpr std::string_view glass = "#112236";
inline constexpr std::string_view glass_border = "#1e3a5f";
inline constexpr std::string_view accent = "#00d4ff";
inline constexpr std::string_view accent_hover = "#00b8d4";
inline constexpr std::string_view text_main = "#e0f7ff";
inline constexpr std::string_view text_dim = "#7eb3d9";
inline constexpr std::string_view alert_red = "#ff4d4d";
inline constexpr std::string_view alert_bg = "#2a1515";
inline constexpr std::string_view success_green = "#00ff88";

// Text on accent-coloured buttons and on the logo badge's glyph.
inline constexpr std::string_view on_accent = "#001a23";

}  // namespace quillmere::ocean
