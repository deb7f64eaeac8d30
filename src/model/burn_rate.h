#pragma once

#include <chrono>
#include <optional>
#include <span>

namespace quillmere {

struct BalanceReading {
    std::chrono::system_clock::time_point at;
    double balance;
};

struct BurnRate {
    double spend_per_hour;  // 0 while the balance has not moved
    double hours_measured;  // the stretch of readings the pace was measured over
};

// How far back from the latest reading the pace is measured: recent enough to follow a change
// of habit, long enough to smooth one large request.
inline constexpr std::chrono::hours PACE_WINDOW{6};

// The pace of spend over the readings of the last PACE_WINDOW, given in the order they were
// taken. A rise of the balance is a top-up, and a reading stamped earlier than the one before it
// means the clock was set back: either way the pace is measured from there on. Readings stamped
// after `now` (taken while the clock ran ahead) are left out. Nothing until the readings
// measured span an hour or show a spend.
std::optional<BurnRate> burn_rate(std::span<const BalanceReading> readings,
                                  std::chrono::system_clock::time_point now);

}  // namespace quillmere
