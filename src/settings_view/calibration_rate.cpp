#include "settings_view/calibration_rate.h"

#include <algorithm>
#include <cmath>

namespace quillmere {

std::optional<double> calibration_rate(double tokens, double topups, double balance) {
    if (!(tokens > 0 && topups > 0)) {
        return std::nullopt;
    }
    const double spend = std::max(topups - balance, 0.0);
    if (!(spend > 0)) {
        return std::nullopt;
    }
    // Figures at the ends of a double's range can make the rate overflow to infinity or fall to
    // 0; neither is a rate to show or lock.
    const double rate = spend / tokens * 1000000;
    if (!(std::isfinite(rate) && rate > 0)) {
        return std::nullopt;
    }
    return rate;
}

}  // namespace quillmere
