#pragma once

#include "settings/settings.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillmere {

// The DeepSeek console page with the account's usage and balance.
inline constexpr std::string_view USAGE_PAGE = "https://platform.deepseek.com/usage";

// Dollars per one million tokens.
struct ModelPrices {
    double in_hit;   // input served from the cache
    double in_miss;  // input not in the cache
    double out;      // output
};

struct PricedModel {
    std::string_view id;
    ModelPrices prices;
};

struct ShortName {
    std::string_view id;
    std::string_view short_name;
};

// Off-peak list prices, in the order of the model menu.
inline constexpr std::array<PricedModel, 3> PRICING{{
    {"deepseek-v4-flash", {0.007, 0.22, 0.66}},
    {"deepseek-v4-pro", {0.022, 0.66, 1.98}},
    {"deepseek-v4-flash-vision-exp", {0.007, 0.22, 0.66}},
}};

inline constexpr std::array<ShortName, 3> SHORT_NAMES{{
    {"deepseek-v4-flash", "v4-flash"},
    {"deepseek-v4-pro", "v4-pro"},
    {"deepseek-v4-flash-vision-exp", "v4-vision"},
}};

// The model assumed where the setting holds none, and whose prices an unknown id takes.
inline constexpr std::string_view FALLBACK_MODEL = DEFAULT_MODEL;

// The prices of a model id; ids not in PRICING take the FALLBACK_MODEL row.
ModelPrices prices_for(std::string_view model_id);

// The display name of a model id; an id without one is its own short name.
std::string_view short_name_for(std::string_view model_id);

// The output and cache-hit share of the traffic, in percent, where none is given.
inline constexpr double DEFAULT_SHARE = 50;

// Blends the prices by the traffic mix; both shares are percentages, clamped to 0..100.
double blended_rate(const ModelPrices& prices, double cache_hit_percent, double output_percent);

struct Calibration {
    double anchor;  // calib_topups: takes the place of the amount bought
    double rate;    // calib_rate, dollars per million tokens
};

// The locked calibration, when both calib_topups and calib_rate are above 0.
std::optional<Calibration> _calibrated(const Settings& settings);

// The rate in use: the locked calibrated rate, else the blend of the stored model and mix.
// Always above 0.
double effective_rate(const Settings& settings);

}  // namespace quillmere
