#include "settings_view/calibration_rate.h"

#include <algorithm>

namespace quillmere {

std::optional<double> calibration_rate(double tokens, double topups, double balance) {
    if (!(tokens > 0 && topups > 0)) {
        return std::nullopt;
    }
    const double spend = std::max(topups - balance, 0.0);
    if (!(spend > 0)) {
        return std::nullopt;
    }
    return spend / tokens * 1000000;
}

}  // namespace quillmere
