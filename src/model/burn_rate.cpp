#include "model/burn_rate.h"

#include <chrono>

namespace quillmere {

std::optional<BurnRate> burn_rate(std::span<const BalanceReading> readings) {
    if (readings.size() < 2) {
        return std::nullopt;
    }
    const auto latest = readings.back().at;
    std::size_t first = readings.size() - 1;
    // Back to the start of the window or the last top-up, whichever is later.
    while (first > 0 && latest - readings[first - 1].at <= PACE_WINDOW &&
           !(readings[first].balance > readings[first - 1].balance)) {
        --first;
    }

    // Within the stretch the balance only falls.
    const double spend = readings[first].balance - readings.back().balance;
    const std::chrono::duration<double, std::ratio<3600>> span = latest - readings[first].at;
    const bool enough = span >= std::chrono::hours(1) || (spend > 0 && span.count() > 0);
    if (!enough) {
        return std::nullopt;
    }
    return BurnRate{spend / span.count(), span.count()};
}

}  // namespace quillmere
