#include "model/burn_rate.h"

#include <vector>

namespace quillmere {

std::optional<BurnRate> burn_rate(std::span<const BalanceReading> readings,
                                  std::chrono::system_clock::time_point now) {
    std::vector<BalanceReading> usable;
    for (const BalanceReading& reading : readings) {
        if (reading.at <= now) {
            usable.push_back(reading);
        }
    }
    if (usable.size() < 2) {
        return std::nullopt;
    }
    const auto latest = usable.back().at;
    std::size_t first = usable.size() - 1;
    // Back to the start of the window, the last top-up or the last step back of the clock,
    // whichever is latest.
    while (first > 0 && latest - usable[first - 1].at <= PACE_WINDOW &&
           !(usable[first].balance > usable[first - 1].balance) &&
           !(usable[first].at < usable[first - 1].at)) {
        --first;
    }

    // Within the stretch the balance only falls and the time only runs on.
    const double spend = usable[first].balance - usable.back().balance;
    const std::chrono::duration<double, std::ratio<3600>> span = latest - usable[first].at;
    const bool enough = span >= std::chrono::hours(1) || (spend > 0 && span.count() > 0);
    if (!enough) {
        return std::nullopt;
    }
    return BurnRate{spend / span.count(), span.count()};
}

}  // namespace quillmere
