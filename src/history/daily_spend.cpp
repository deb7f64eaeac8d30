/*
 * Adds up the falls in balance between neighbouring entries, one sum per local day, with today
 * last. Entries must run from oldest to newest. A fall belongs to the day of the later entry, and
 * a rise counts as no spend.
 */
#include "history/daily_spend.h"

namespace quillmere {
namespace {

using Clock = std::chrono::system_clock;

// The offset is added so that the floor cuts at local midnight, then taken off again: at +2 h,
// 23:30 UTC is 01:30 local, and the result is 22:00 UTC.
Clock::time_point local_midnight(Clock::time_point at, std::chrono::seconds utc_offset) {
    const auto local = std::chrono::floor<std::chrono::days>(at + utc_offset);
    return Clock::time_point(local) - utc_offset;
}

}  // namespace

std::vector<DaySpend> daily_spend(std::span<const HistoryEntry> entries, std::string_view currency,
                                  Clock::time_point now, int days,
                                  std::chrono::seconds utc_offset) {
    std::vector<DaySpend> result;
    if (days <= 0) {
        return result;
    }
    const auto today = local_midnight(now, utc_offset);
    for (int back = days - 1; back >= 0; --back) {
        result.push_back({today - std::chrono::days(back), 0.0});
    }
    const auto first_day = result.front().day_start;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const HistoryEntry& before = entries[i - 1];
        const HistoryEntry& after = entries[i];
        const double drop = before.balance - after.balance;
        // Written as !(drop > 0) so that a NaN balance is skipped too.
        if (!(drop > 0) || after.new_account || before.currency != currency ||
            after.currency != currency || after.at < first_day || after.at > now) {
            continue;
        }
        const auto index = std::chrono::floor<std::chrono::days>(after.at - first_day).count();
        if (index >= 0 && index < days) {
            result[static_cast<std::size_t>(index)].spend += drop;
        }
    }
    return result;
}

}  // namespace quillmere
