#include "model/burn_rate.h"

namespace quillmere {

Pace burn_rate(std::span<const BalanceReading> readings,
               std::chrono::system_clock::time_point now) {
    if (readings.empty()) {
        return NoPace::too_little_data;
    }
    // The latest stretch, found over every reading in the order taken: readings stamped after
    // now still show where the clock stepped back, and so keep the two sides of a step apart.
    std::size_t stretch = 0;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        if (readings[i].balance > readings[i - 1].balance || readings[i].at < readings[i - 1].at ||
            readings[i].new_account) {
            stretch = i;
        }
    }
    // Within a stretch the time only runs on, so the readings in the window are one run.
    const auto window_start = now - PACE_WINDOW;
    std::size_t first = readings.size();
    std::size_t last = readings.size();
    for (std::size_t i = stretch; i < readings.size(); ++i) {
        if (readings[i].at < window_start || readings[i].at > now) {
            continue;
        }
        if (first == readings.size()) {
            first = i;
        }
        last = i;
    }
    if (first == readings.size()) {
        // Nothing measured yet at all is too little data; readings that have all aged are old.
        bool any_before = false;
        for (const BalanceReading& reading : readings) {
            any_before = any_before || reading.at <= now;
        }
        return any_before ? NoPace::no_recent_data : NoPace::too_little_data;
    }

    const double spend = readings[first].balance - readings[last].balance;
    const std::chrono::duration<double, std::ratio<3600>> span =
        readings[last].at - readings[first].at;
    const bool enough = span >= std::chrono::hours(1) || (spend > 0 && span.count() > 0);
    if (!enough) {
        return NoPace::too_little_data;
    }
    return BurnRate{spend / span.count(), span.count()};
}

}  // namespace quillmere
