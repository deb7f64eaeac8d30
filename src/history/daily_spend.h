#pragma once

#include "history/spend_history.h"

#include <chrono>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere {

struct DaySpend {
    std::chrono::system_clock::time_point day_start;  // local midnight
    double spend = 0.0;
};

// The spend in `currency` of each of the last `days` local days up to `now`, oldest first: the
// drops of the balance between consecutive readings in that currency, counted on the day of the
// later one. Rises are top-ups and count nothing, nor does the step to another account's first
// reading; readings in other currencies count nothing and are never added in. `utc_offset` is local
// time minus UTC.
std::vector<DaySpend> daily_spend(std::span<const HistoryEntry> entries, std::string_view currency,
                                  std::chrono::system_clock::time_point now, int days,
                                  std::chrono::seconds utc_offset);

}  // namespace quillmere
