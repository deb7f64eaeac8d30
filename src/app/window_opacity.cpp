#include "app/window_opacity.h"

#include <algorithm>
#include <cstdlib>

namespace quillmere {
namespace {

constexpr double ALPHA_PER_NOTCH = 0.05;
constexpr int NOTCH = 120;

double notches(int delta, int button) {
    if (delta != 0) {
        // A delta of 180 gives 1.5 notches, so 0.075 of opacity.
        if (std::abs(delta) >= NOTCH) {
            return static_cast<double>(delta) / NOTCH;
        }
        return delta > 0 ? 1.0 : -1.0;
    }
    return button == 4 ? 1.0 : -1.0;
}

}  // namespace

double wheel_alpha(double alpha, int delta, int button) {
    return clamp_alpha(alpha + notches(delta, button) * ALPHA_PER_NOTCH);
}

double clamp_alpha(double alpha) {
    return std::clamp(alpha, MIN_ALPHA, MAX_ALPHA);
}

OpacityMethod opacity_method(std::string_view platform) {
    if (platform == "xcb" || platform == "windows" || platform == "direct2d" ||
        platform == "cocoa") {
        return OpacityMethod::window_system;
    }
    // "wayland", "wayland-egl", "wayland-xcomposite-glx", ...
    if (platform.starts_with("wayland")) {
        return OpacityMethod::painted;
    }
    // Full-screen and headless platforms (eglfs, linuxfb, vnc, offscreen, minimal) have nothing
    // behind the window to show through.
    return OpacityMethod::none;
}

}  // namespace quillmere
