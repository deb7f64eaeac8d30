#pragma once

#include "settings/settings.h"
#include "words/wording.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

struct Usage {
    double used_session;          // money spent since the session baseline
    double percent;               // share of the amount bought already used, 0..100
    std::int64_t session_tokens;  // estimated tokens of the current tracking session
    std::int64_t overall_tokens;  // estimated tokens overall
};

struct Zone {
    double upper_bound;      // percent; a bound belongs to the zone that ends there
    std::string_view color;  // "#rrggbb"
};

inline constexpr std::array<Zone, 4> ZONES{{
    {25.0, "#00ff88"},
    {50.0, "#00d4ff"},
    {75.0, "#ffaa00"},
    {100.0, "#ff4d4d"},
}};

inline constexpr std::array<std::string_view, 4> ZONE_NAMES{
    QT_TRANSLATE_NOOP("Dashboard", "GREEN"), QT_TRANSLATE_NOOP("Dashboard", "CYAN"),
    QT_TRANSLATE_NOOP("Dashboard", "ORANGE"), QT_TRANSLATE_NOOP("Dashboard", "RED")};

Usage usage(const Settings& settings);

// Index of the first zone whose bound is at or above the percent; 3 above 100.
int zone_index(double percent);

// The largest double below 2^63: token counts beyond it do not fit the integer type.
inline constexpr double MAX_WHOLE_TOKENS = 9223372036854774784.0;

// Whole tokens, clamped to 0..MAX_WHOLE_TOKENS so that absurd settings (a huge amount bought, a
// tiny calibrated rate) do not make the conversion undefined.
std::int64_t whole_tokens(double tokens);

// Short token count: "12.9M", "2K", "999".
std::string fmt_tokens(std::int64_t tokens);

}  // namespace quillmere
