#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Both take "#rrggbb" (either case) and give "#rrggbb" in lower case; anything else comes back
// unchanged.

// Darkens towards black: each channel times the factor.
std::string mute(std::string_view color, double factor = 0.38);

// Brightens towards white: each channel moves the factor of its distance to 255.
std::string lighten(std::string_view color, double factor = 0.35);

}  // namespace quillmere
