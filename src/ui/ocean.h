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

// The stat boxes' figures.
inline constexpr std::string_view initial_spend = "#00ffcc";
inline constexpr std::string_view overall_tokens = "#ffd166";
inline constexpr std::string_view session_amount = "#ffaa00";
inline constexpr std::string_view session_tokens = "#e8c86a";

// The alert banner's second line and its Dismiss button.
inline constexpr std::string_view alert_soft = "#ffaaaa";
inline constexpr std::string_view alert_hover = "#4a2020";

// The dark theme's own colours, wherever the window sets none.
inline constexpr std::string_view theme_text = "#dce4ee";
inline constexpr std::string_view theme_blue = "#1f6aa5";
inline constexpr std::string_view theme_disabled = "#6b7c8f";

}  // namespace quillmere::ocean
