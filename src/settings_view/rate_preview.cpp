/*
 * Works out the form's two rate notes and what should happen to the stored rate, but writes
 * nothing itself: the settings come in as const, and the caller acts on rate_to_lock or drop_lock.
 * The calibration figures are tried against the stored balance first; the blend of the model's
 * prices is used only when they give no rate.
 */
#include "settings_view/rate_preview.h"

#include "model/fixed_decimals.h"
#include "model/pricing.h"
#include "model/usage.h"
#include "settings_view/calibration_rate.h"
#include "settings_view/entry_number.h"
#include "words/wording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmere {
namespace {

// A figure from its entry when the entry exists, else the stored one.
double calibration_figure(const std::optional<std::string>& typed, double stored) {
    // An entry that exists but is empty still counts as typed, so clearing it does not bring the
    // stored figure back.
    return typed ? val(*typed, 0) : stored;
}

}  // namespace

RatePreview preview_rate(const RatePreviewForm& form, const Settings& settings,
                         bool lock_follows_form) {
    const ModelPrices prices = prices_for(form.model_id);
    const std::string short_name(short_name_for(form.model_id));
    const double tokens = calibration_figure(form.calib_tokens, settings.calib_tokens());
    const double topups = calibration_figure(form.calib_topups, settings.calib_topups());
    const double balance = std::max(settings.current_balance(), 0.0);
    const double stored_rate = settings.calib_rate();

    if (const auto rate = calibration_rate(tokens, topups, balance)) {
        RatePreview preview;
        // With 0.5 stored and 0.6 worked out, the new rate is handed back only if the lock follows
        // the form; with 0 stored it is handed back either way.
        if (stored_rate <= 0 || (lock_follows_form && stored_rate != *rate)) {
            preview.rate_to_lock = *rate;
        }
        preview.rate_note =
            words::fill(words::translate(
                            "Settings", "Calibrated rate: $%1/M — locked (matches your dashboard)"),
                        {fixed_decimals(*rate, 4)});
        preview.docs_note = words::fill(
            words::translate("Settings",
                             "%1 tokens · $%2 top-ups · Overall tracks your dashboard live"),
            {fmt_tokens(whole_tokens(tokens)), fixed_decimals(topups, 2)});
        return preview;
    }

    const double rate = blended_rate(prices, val(form.cache_hit_share, DEFAULT_SHARE),
                                     val(form.output_share, DEFAULT_SHARE));
    RatePreview preview;
    // Reached only without a calibrated rate, so drop_lock and rate_to_lock are never both set.
    preview.drop_lock = lock_follows_form && stored_rate > 0;
    preview.rate_note =
        words::fill(words::translate("Settings", "Effective rate: $%1/M (per your shares)"),
                    {fixed_decimals(rate, 3)});
    preview.docs_note = words::fill(
        words::translate("Settings", "%1 docs (off-peak): in $%2 · hit $%3 · out $%4 · peak 2x"),
        {short_name, fixed_decimals(prices.in_miss, 2), fixed_decimals(prices.in_hit, 3),
         fixed_decimals(prices.out, 2)});
    return preview;
}

}  // namespace quillmere
