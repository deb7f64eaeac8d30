#pragma once

#include "settings/settings_map.h"

#include <array>
#include <string>
#include <string_view>

namespace quillmere {

// The choices of the alert threshold menu, in menu order.
inline constexpr std::array<std::string_view, 8> THRESHOLD_CHOICES{"50%", "60%", "70%", "75%",
                                                                   "80%", "90%", "95%", "100%"};

// A stored share or calibration figure as its entry shows it: a whole number in plain digits,
// a double in its shortest exact form with ".0" on whole values, text unchanged, any other
// value as its JSON text. A missing key shows the fallback the same way.
std::string stored_value_text(const SettingsMap& settings, std::string_view key,
                              const SettingsMap& fallback);

// The threshold menu's text for the stored alert_threshold (80 when unreadable), cut toward zero
// to a whole number, such as "80%". It need not be one of the menu's choices.
std::string threshold_text(const SettingsMap& settings);

// The amount entry's text for the stored spend_allocation (20 when unreadable): "15.00".
std::string amount_text(const SettingsMap& settings);

}  // namespace quillmere
