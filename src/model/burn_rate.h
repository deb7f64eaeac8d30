#pragma once

#include <chrono>
#include <span>
#include <variant>

namespace quillmere {

struct BalanceReading {
    std::chrono::system_clock::time_point at;
    double balance = 0.0;
    // The first reading of an account switched to: what came before is another account's.
    bool new_account = false;
};

struct BurnRate {
    double spend_per_hour;  // 0 while the balance has not moved
    double hours_measured;  // the stretch of readings the pace was measured over
};

// Why there is no pace to tell.
enum class NoPace {
    too_little_data,  // the readings measured span less than an hour and show no spend
    no_recent_data,   // not one reading within the window: an older pace would be old news
};

using Pace = std::variant<BurnRate, NoPace>;

// How far back from now the pace is measured: recent enough to follow a change of habit, long
// enough to smooth one large request.
inline constexpr std::chrono::hours PACE_WINDOW{6};

// The pace of spend over the readings of the last PACE_WINDOW before `now`, given in the order
// they were taken. A rise of the balance is a top-up, a reading stamped earlier than the one
// before it means the clock was set back, and a new account's first reading follows another
// account's: each starts a new stretch, and the pace is measured within the latest one only.
// Readings stamped after `now` (taken while the clock ran ahead) are left out. Without readings
// in the window there is no recent data; until the readings measured span an hour or show a
// spend, too little.
Pace burn_rate(std::span<const BalanceReading> readings, std::chrono::system_clock::time_point now);

}  // namespace quillmere
