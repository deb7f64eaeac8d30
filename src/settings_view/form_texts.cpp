/*
 * Turns stored settings into the texts the form shows. Figures kept as stored go through
 * value_text, which chooses by JSON type, while the threshold and the amount are read as numbers
 * and printed with fixed decimals.
 */
#include "settings_view/form_texts.h"

#include "model/fixed_decimals.h"
#include "settings/settings_json.h"

#include <cmath>

namespace quillmere {
namespace {

std::string value_text(const SettingsMap& value) {
    switch (value.type()) {
        case SettingsMap::value_t::string:
            return value.get<std::string>();
        case SettingsMap::value_t::number_float:
            return format_double(value.get<double>());
        default:
            // Text has its own case above because dump would put it in quotes.
            return value.dump();
    }
}

}  // namespace

std::string stored_value_text(const SettingsMap& settings, std::string_view key,
                              const SettingsMap& fallback) {
    if (settings.is_object()) {
        const auto found = settings.find(key);
        if (found != settings.end()) {
            return value_text(*found);
        }
    }
    return value_text(fallback);
}

std::string threshold_text(const SettingsMap& settings) {
    // Adding 0.0 turns the -0 of a small negative value into 0.
    const double whole = std::trunc(_num(settings, "alert_threshold", 80)) + 0.0;
    // A stored 79.9 shows as "79%": the fraction is gone before printing with no decimals could
    // round it up to 80.
    return fixed_decimals(whole, 0) + "%";
}

std::string amount_text(const SettingsMap& settings) {
    return fixed_decimals(_num(settings, "spend_allocation", 20.0), 2);
}

}  // namespace quillmere
