/*
 * Derives the spent money, percentage and token estimates from the settings, and maps them to a
 * colour zone and short text. usage() settles the amount bought and the rate first, because each
 * later figure depends on them.
 */
#include "model/usage.h"

#include "model/fixed_decimals.h"
#include "model/pricing.h"

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// The tokens `money` buys at `rate` dollars per million.
std::int64_t tokens_bought(double money, double rate) {
    return whole_tokens(money / rate * 1000000);
}

}  // namespace

Usage usage(const Settings& settings) {
    const auto calibration = _calibrated(settings);
    const double amount_bought =
        calibration ? calibration->anchor : std::max(settings.spend_allocation(), 0.0);
    const double rate = calibration ? calibration->rate : effective_rate(settings);
    const double start = std::max(settings.starting_balance(amount_bought), 0.0);
    const double balance = std::max(settings.current_balance(), 0.0);

    // The session counts from its starting balance, the total from the amount bought. With 20
    // bought, a start of 15 and a balance of 12, that is 3 and 8, so 40 percent; at a rate of 0.5
    // the tokens are 6 and 16 million. A balance above either base counts as nothing used.
    const double used_session = std::max(start - balance, 0.0);
    const double used_total = std::max(amount_bought - balance, 0.0);
    const double percent =
        amount_bought > 0 ? std::min(used_total / amount_bought * 100, 100.0) : 0.0;

    return Usage{used_session, percent, tokens_bought(used_session, rate),
                 tokens_bought(used_total, rate)};
}

std::int64_t whole_tokens(double tokens) {
    return static_cast<std::int64_t>(std::clamp(std::trunc(tokens), 0.0, MAX_WHOLE_TOKENS));
}

int zone_index(double percent) {
    // Takes the first match, so ZONES must stay in ascending order: 25.0 gives index 0 and 25.1
    // gives 1.
    const auto zone = std::ranges::find_if(
        ZONES, [percent](const Zone& candidate) { return candidate.upper_bound >= percent; });
    return zone != ZONES.end() ? static_cast<int>(zone - ZONES.begin())
                               : static_cast<int>(ZONES.size()) - 1;
}

std::string fmt_tokens(std::int64_t tokens) {
    if (tokens >= 1000000) {
        return fixed_decimals(static_cast<double>(tokens) / 1000000, 1) + 'M';
    }
    if (tokens >= 1000) {
        return fixed_decimals(static_cast<double>(tokens) / 1000, 0) + 'K';
    }
    return std::to_string(tokens);
}

}  // namespace quillmere
