#pragma once

#include "settings/settings_map.h"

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
    // A calibrated rate to store now, because no rate is locked yet.
    std::optional<double> rate_to_lock;
};

// The two notes under the mix row: the calibrated rate once the calibration figures imply a
// spend against the stored balance, else the blend of the model's prices by the typed mix.
RatePreview preview_rate(const RatePreviewForm& form, const SettingsMap& settings);

}  // namespace quillmere
