#pragma once

#include <string_view>

namespace quillmere {

inline constexpr double MIN_ALPHA = 0.35;
inline constexpr double MAX_ALPHA = 1.0;

// The window's opacity after one wheel event: 0.05 per notch of 120 (fractions allowed) for large
// deltas, one notch either way for smaller ones, and by button number (4 = up) when there is no
// delta; always within MIN_ALPHA to MAX_ALPHA.
double wheel_alpha(double alpha, int delta, int button);

double clamp_alpha(double alpha);

// How the window's opacity reaches the screen.
enum class OpacityMethod {
    window_system,  // the window system fades the window (X11, Windows, macOS)
    painted,        // the window is translucent and draws itself with the alpha (Wayland, whose
                    // compositors blend what a client draws but take no opacity of a window)
    none,           // nothing can fade it: the wheel changes nothing and no note offers it
};

// The method for the Qt platform `platform` (QGuiApplication::platformName()).
OpacityMethod opacity_method(std::string_view platform);

}  // namespace quillmere
