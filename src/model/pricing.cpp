/*
 * Turns settings and model ids into dollars per million tokens. effective_rate asks _calibrated
 * first and returns its locked rate; without one it looks up the stored model's price row and
 * blends it by the cache-hit and output shares. Nothing is cached, so each call reads the settings
 * again.
 */
#include "model/pricing.h"

#include <algorithm>

namespace quillmere {
namespace {

static_assert(std::ranges::find(PRICING, FALLBACK_MODEL, &PricedModel::id) != PRICING.end(),
              "unknown model ids take the fallback model's prices");

double share_fraction(double percent) {
    return std::clamp(percent, 0.0, 100.0) / 100.0;
}

}  // namespace

ModelPrices prices_for(std::string_view model_id) {
    const auto row = std::ranges::find(PRICING, model_id, &PricedModel::id);
    if (row != PRICING.end()) {
        return row->prices;
    }
    // Dereferenced without an end check: the static_assert above proves at compile time that the
    // fallback row exists.
    return std::ranges::find(PRICING, FALLBACK_MODEL, &PricedModel::id)->prices;
}

std::string_view short_name_for(std::string_view model_id) {
    const auto entry = std::ranges::find(SHORT_NAMES, model_id, &ShortName::id);
    return entry != SHORT_NAMES.end() ? entry->short_name : model_id;
}

double blended_rate(const ModelPrices& prices, double cache_hit_percent, double output_percent) {
    const double hit = share_fraction(cache_hit_percent);
    const double out = share_fraction(output_percent);
    // Cache hits split only the input price; output is weighed in afterwards. For
    // deepseek-v4-flash at 50 and 50: 0.007 * 0.5 + 0.22 * 0.5 = 0.1135, then 0.1135 * 0.5 + 0.66
    // * 0.5 = 0.38675.
    const double input_rate = prices.in_hit * hit + prices.in_miss * (1 - hit);
    return input_rate * (1 - out) + prices.out * out;
}

std::optional<Calibration> _calibrated(const Settings& settings) {
    const double anchor = settings.calib_topups();
    const double rate = settings.calib_rate();
    if (anchor <= 0 || rate <= 0) {
        return std::nullopt;
    }
    return Calibration{anchor, rate};
}

double effective_rate(const Settings& settings) {
    if (const auto calibration = _calibrated(settings)) {
        return calibration->rate;
    }
    return blended_rate(prices_for(settings.model()), settings.cache_hit_share(),
                        settings.output_share());
}

}  // namespace quillmere
