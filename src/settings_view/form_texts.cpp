#include "settings_view/form_texts.h"

#include "model/fixed_decimals.h"

#include <cmath>

namespace quillmere {

std::string threshold_text(const Settings& settings) {
    // Adding 0.0 turns the -0 of a small negative value into 0.
    const double whole = std::trunc(settings.alert_threshold()) + 0.0;
    return fixed_decimals(whole, 0) + "%";
}

std::string amount_text(const Settings& settings) {
    return fixed_decimals(settings.spend_allocation(), 2);
}

}  // namespace quillmere
