#pragma once

#include "history/spend_history.h"
#include "settings/settings.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// A reading older than this makes a status bar's figures stale.
inline constexpr std::chrono::minutes STALE_AFTER{10};

// What `quillmere --status` says, in its two forms.
struct StatusReport {
    bool set_up = false;  // a copy that was never set up has no figures to tell
    // "$12.50 left of $20.00 · 37.5 % used · ≈ 3 d 4 h left · updated 14:16"; empty when not
    // set up.
    std::string line;
    // One line of JSON in the form of waybar's custom modules: the balance as "text", the tray's
    // tooltip, the zone's name (and "stale") or "unset" as "class", the whole percent used.
    std::string json;
};

// The report on the stored settings and the history file's last readings (`tail`, in the order
// taken) at `now`. `file_time` is when the history file was last written or marked read: an
// unchanged balance read since its last line makes the figures that recent.
StatusReport status_report(const Settings& settings, const std::vector<HistoryEntry>& tail,
                           std::optional<std::chrono::system_clock::time_point> file_time,
                           std::chrono::system_clock::time_point now);

}  // namespace quillmere
