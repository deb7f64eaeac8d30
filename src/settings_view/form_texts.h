#pragma once

#include "settings/settings.h"

#include <array>
#include <string>
#include <string_view>

namespace quillmere {

// The choices of the alert threshold menu, in menu order.
inline constexpr std::array<std::string_view, 8> THRESHOLD_CHOICES{"50%", "60%", "70%", "75%",
                                                                   "80%", "90%", "95%", "100%"};

// The threshold menu's text for the stored alert_threshold (80 when unreadable), cut toward zero
// to a whole number, such as "80%". It need not be one of the menu's choices.
std::string threshold_text(const Settings& settings);

// The amount entry's text for the stored spend_allocation (20 when unreadable): "15.00".
std::string amount_text(const Settings& settings);

}  // namespace quillmere
