// The settings form's save check, fed one field per line in the form's order: what it accepts
// is within the ranges the rest of the program counts on.
#include "fuzz_support.h"
#include "numbers/decimal_number.h"
#include "settings_view/save_form.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    std::vector<std::string> fields =
        quillmere::fuzz::split_fields(quillmere::fuzz::input_text(data, size));
    // Missing lines become empty fields and surplus ones are dropped, so the ten indexes below
    // exist for whatever input arrives, even an empty one.
    fields.resize(10);
    const quillmere::SaveFormTexts texts{fields[0], fields[1], fields[2], fields[3], fields[4],
                                         fields[5], fields[6], fields[7], fields[8], fields[9]};
    const quillmere::SaveFormCheck check = quillmere::check_save_form(texts);
    const auto* values = std::get_if<quillmere::SaveFormValues>(&check);
    // The check gave something other than values, which is a fair answer to bad input; only
    // accepted values have to keep the rules below.
    if (values == nullptr) {
        return 0;
    }
    require(std::isfinite(values->amount) && values->amount > 0, "amount above 0");
    // NaN fails both comparisons and infinity fails the upper one, so these ranges need no
    // isfinite. The amount above has no upper bound and does need it.
    for (const double share : {values->output_share, values->cache_hit_share}) {
        require(share >= 0 && share <= 100, "share from 0 to 100");
    }
    require(values->alert_threshold >= 0 && values->alert_threshold <= 100, "threshold 0-100");
    require(values->calib_tokens >= 0, "token count 0 or above");
    require(std::isfinite(values->calib_topups) && values->calib_topups >= 0, "top-ups 0 or above");
    require(!values->username.empty() && !values->token.empty(), "credentials present");
    // Trimming again must change nothing, so blanks left at either end would show up here.
    require(quillmere::trim_blanks(values->username) == values->username &&
                quillmere::trim_blanks(values->token) == values->token,
            "credentials trimmed");
    return 0;
}
