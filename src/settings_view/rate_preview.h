#pragma once

#include "settings/settings.h"

#include <optional>
#include <string>

namespace quillmere {

// What the preview reads from the settings form: the model id and the entries' texts.
struct RatePreviewForm {
    std::string model_id;
    std::string output_share;
    std::string cache_hit_share;
    // Nothing while the calibration entries are not built yet; the stored figures count then.
    std::optional<std::string> calib_tokens;
    std::optional<std::string> calib_topups;
};

struct RatePreview {
    std::string rate_note;
    std::string docs_note;
    // A calibrated rate to store now: no rate is locked yet, or the locked one follows the form
    // and the typed figures give another.
    std::optional<double> rate_to_lock;
    // The locked rate follows the form, whose figures no longer give a rate: it goes back to none.
    bool drop_lock = false;
};

// The two notes under the mix row: the calibrated rate once the calibration figures imply a
// spend against the stored balance, else the blend of the model's prices by the typed mix.
// A stored rate stays as it is unless `lock_follows_form`: the preview locked it itself while
// the user was typing, so a half-typed figure must not stay locked.
RatePreview preview_rate(const RatePreviewForm& form, const Settings& settings,
                         bool lock_follows_form = false);

}  // namespace quillmere
