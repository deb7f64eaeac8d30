#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillmere {

// "Quillmere — $12.50 left of $20.00 (37.5 % used)", then, each on a line of its own, the
// balance's parts when known ("paid $17.50 + granted $2.50"), the run-out forecast, the age of the
// figure when known ("updated 14:30"), and the notices that want the user's eye.
std::string tray_tooltip(double balance, double bought, double percent, std::string_view currency,
                         std::string_view forecast, std::string_view age,
                         std::string_view parts = {}, std::span<const std::string> notices = {});

}  // namespace quillmere
