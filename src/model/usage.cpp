#include "model/usage.h"

#include "model/pricing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillmere {
namespace {

// Absurd settings (a huge amount bought, a tiny calibrated rate) must not push the estimate out
// of range of the integer type, where the conversion would be undefined.
std::int64_t whole_tokens(double money, double rate) {
    const double tokens = std::trunc(money / rate * 1000000);
    constexpr double limit = 9223372036854774784.0;  // largest double below 2^63
    return static_cast<std::int64_t>(std::clamp(tokens, 0.0, limit));
}

// to_chars rounds like printf in the C locale, whatever locale the toolkit has installed.
std::string fixed_text(double value, int decimals, char suffix) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    text += suffix;
    return text;
}

}  // namespace

Usage usage(const SettingsMap& settings) {
    const auto calibration = _calibrated(settings);
    const double amount_bought =
        calibration ? calibration->anchor : std::max(_num(settings, "spend_allocation", 20.0), 0.0);
    const double rate = calibration ? calibration->rate : effective_rate(settings);
    const double start = std::max(_num(settings, "starting_balance", amount_bought), 0.0);
    const double balance = std::max(_num(settings, "current_balance", 0.0), 0.0);

    const double used_session = std::max(start - balance, 0.0);
    const double used_total = std::max(amount_bought - balance, 0.0);
    const double percent =
        amount_bought > 0 ? std::min(used_total / amount_bought * 100, 100.0) : 0.0;

    return Usage{used_session, percent, whole_tokens(used_session, rate),
                 whole_tokens(used_total, rate)};
}

int zone_index(double percent) {
    const auto zone = std::ranges::find_if(
        ZONES, [percent](const Zone& candidate) { return candidate.upper_bound >= percent; });
    return zone != ZONES.end() ? static_cast<int>(zone - ZONES.begin())
                               : static_cast<int>(ZONES.size()) - 1;
}

std::string fmt_tokens(std::int64_t tokens) {
    if (tokens >= 1000000) {
        return fixed_text(static_cast<double>(tokens) / 1000000, 1, 'M');
    }
    if (tokens >= 1000) {
        return fixed_text(static_cast<double>(tokens) / 1000, 0, 'K');
    }
    return std::to_string(tokens);
}

}  // namespace quillmere
