#include "app/window_opacity.h"

#include <algorithm>
#include <cstdlib>

namespace quillmere {

double wheel_step(int delta, int button) {
    if (delta != 0) {
        if (std::abs(delta) >= 120) {
            return delta / 120.0;
        }
        return delta > 0 ? 1.0 : -1.0;
    }
    return button == 4 ? 1.0 : -1.0;
}

double clamp_alpha(double alpha) {
    return std::clamp(alpha, MIN_ALPHA, MAX_ALPHA);
}

}  // namespace quillmere
