// The rate preview, fed one field per line: model id, output share, cache-hit share, the stored
// current_balance, calib_rate, calib_tokens and calib_topups as text, then the typed
// calibration tokens and top-ups (both entries not built yet when those lines are missing).
#include "fuzz_support.h"
#include "settings_view/entry_number.h"
#include "settings_view/rate_preview.h"

#include <cmath>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    const std::vector<std::string> fields =
        quillmere::fuzz::split_fields(quillmere::fuzz::input_text(data, size));
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };

    for (const std::string& text : fields) {
        const double value = quillmere::val(text, -1.0);
        require(std::isfinite(value), "an entry reads as a finite number");
    }

    quillmere::RatePreviewForm form;
    form.model_id = field(0);
    form.output_share = field(1);
    form.cache_hit_share = field(2);
    if (fields.size() > 7) {
        form.calib_tokens = field(7);
        form.calib_topups = field(8);
    }
    quillmere::SettingsMap settings = quillmere::DEFAULTS();
    settings["current_balance"] = field(3);
    settings["calib_rate"] = field(4);
    settings["calib_tokens"] = field(5);
    settings["calib_topups"] = field(6);

    const quillmere::RatePreview preview =
        quillmere::preview_rate(form, quillmere::Settings(std::move(settings)));
    require(!preview.rate_note.empty() && !preview.docs_note.empty(), "both notes written");
    if (preview.rate_to_lock) {
        require(std::isfinite(*preview.rate_to_lock) && *preview.rate_to_lock > 0,
                "a locked rate is a positive figure");
    }
    return 0;
}
