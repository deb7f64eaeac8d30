/*
 * Holds the table of default settings and two tolerant readers for single values. The readers turn
 * a missing key or a value of an unusable kind into the caller's fallback instead of throwing, so
 * callers need not check what the file held. The table is built once and only lent out by const
 * reference; code that wants to change it takes a copy first.
 */
#include "settings/settings_map.h"

#include "numbers/decimal_number.h"
#include "settings/setting_keys.h"

#include <cmath>

namespace quillmere {

const SettingsMap& DEFAULTS() {
    static const SettingsMap defaults = [] {
        using namespace setting_keys;
        SettingsMap map = SettingsMap::object();
        map[USERNAME] = "";
        map[TOKEN] = "";
        // The literal's kind matters: 20.0 is stored as a double and is written as "20.0", while
        // 80 below is an integer and is written as "80".
        map[SPEND_ALLOCATION] = 20.0;
        map[CURRENT_BALANCE] = 20.0;
        map[STARTING_BALANCE] = 20.0;
        map[CURRENCY] = "USD";
        map[ALERT_THRESHOLD] = 80;
        map[MODEL] = std::string(DEFAULT_MODEL);
        map[OUTPUT_SHARE] = 50;
        map[CACHE_HIT_SHARE] = 50;
        map[HERMES_URL] = std::string(DEFAULT_HERMES_URL);
        map[SESSION_STARTED] = false;
        map[HERMES_SESSIONS] = 0;
        map[CALIB_TOKENS] = 0;
        map[CALIB_TOPUPS] = 0.0;
        map[CALIB_RATE] = 0.0;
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
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    if (value.is_number()) {
        // An overflowing literal in the file parses as infinity; no figure can use that.
        const double number = value.get<double>();
        return std::isfinite(number) ? number : fallback;
    }
    if (value.is_string()) {
        // Text that is no decimal number ends at the fallback too: " 12.5 " gives 12.5, "abc" the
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
