#pragma once

#include "ui/ocean.h"
#include "words/wording.h"

#include <array>
#include <string_view>

namespace quillmere {

// One stat box of the dashboard: its grid cell, its title as displayed, the colour of its value
// and the prefix of the value it shows before the first update.
struct StatBoxRow {
    int row;
    int col;
    std::string_view title;
    std::string_view color;
    std::string_view prefix;
};

// The boxes are named by these rows wherever they are built, filled or looked for, so that a
// title is written once.
inline constexpr StatBoxRow INITIAL_SPEND{0, 0, QT_TRANSLATE_NOOP("Dashboard", "Initial Spend"),
                                          ocean::initial_spend, "$"};
inline constexpr StatBoxRow LIVE_BALANCE{0, 1, QT_TRANSLATE_NOOP("Dashboard", "Live Balance"),
                                         ocean::accent, "$"};
inline constexpr StatBoxRow OVERALL_TOKENS{
    0, 2, QT_TRANSLATE_NOOP("Dashboard", "Est. Tokens Used Overall"), ocean::overall_tokens, ""};
inline constexpr StatBoxRow SESSION_AMOUNT{
    1, 0, QT_TRANSLATE_NOOP("Dashboard", "Amount Used This Session"), ocean::session_amount, "$"};
inline constexpr StatBoxRow SESSION_TOKENS{
    1, 1, QT_TRANSLATE_NOOP("Dashboard", "Est. Tokens Used This Session"), ocean::session_tokens,
    ""};
inline constexpr StatBoxRow EFFECTIVE_RATE{1, 2, QT_TRANSLATE_NOOP("Dashboard", "Effective Rate"),
                                           ocean::accent, "$"};

// In building order.
inline constexpr std::array<StatBoxRow, 6> STAT_BOXES{
    INITIAL_SPEND, LIVE_BALANCE, OVERALL_TOKENS, SESSION_AMOUNT, SESSION_TOKENS, EFFECTIVE_RATE,
};

}  // namespace quillmere
