/*
 * Builds the table of default settings once and reads single values out of a settings object,
 * where a missing key or an unsuitable kind gives the caller's fallback instead of an exception.
 */
#include "settings/settings_map.h"

#include "numbers/decimal_number.h"

#include <cmath>

namespace quillmere {

const SettingsMap& DEFAULTS() {
    static const SettingsMap defaults = [] {
        // ordered_json keeps insertion order, so moving a line below moves its key in the written
        // file. The kind of each literal counts too: 20.0 is written as "20.0", 80 as "80".
        SettingsMap map = SettingsMap::object();
        map["username"] = "";
        map["token"] = "";
        map["spend_allocation"] = 20.0;
        map["current_balance"] = 20.0;
        map["starting_balance"] = 20.0;
        map["currency"] = "USD";
        map["alert_threshold"] = 80;
        map["model"] = std::string(DEFAULT_MODEL);
        map["output_share"] = 50;
        map["cache_hit_share"] = 50;
        map["hermes_url"] = std::string(DEFAULT_HERMES_URL);
        map["session_started"] = false;
        map["hermes_sessions"] = 0;
        map["calib_tokens"] = 0;
        map["calib_topups"] = 0.0;
        map["calib_rate"] = 0.0;
        return map;
    }();
    return defaults;
}

double _num(const SettingsMap& settings, std::string_view key, double fallback) {
    if (!settings.is_object()) {
        return fallback;
    }
    const auto found = settings.find(key);
    if (found == settings.end()) {
        return fallback;
    }
    const SettingsMap& value = *found;
    // The library does not count a boolean as a number, so without this branch true would give the
    // fallback.
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    if (value.is_number()) {
        // An overflowing literal in the file parses as infinity; no figure can use that.
        const double number = value.get<double>();
        return std::isfinite(number) ? number : fallback;
    }
    if (value.is_string()) {
        // " 12.5 " gives 12.5 and "1e3" gives 1000, while "12 USD" and blank text give the
        // fallback.
        return parse_decimal(trim_blanks(value.get_ref<const std::string&>())).value_or(fallback);
    }
    return fallback;
}

std::string text_setting(const SettingsMap& settings, std::string_view key,
                         std::string_view fallback) {
    if (settings.is_object()) {
        const auto found = settings.find(key);
        if (found != settings.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return std::string(fallback);
}

}  // namespace quillmere
