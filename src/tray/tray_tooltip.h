#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// "Quillmere — $12.50 left of $20.00 (37.5 % used)", then the run-out forecast and, when known,
// the age of the figure ("updated 14:30"), each on a line of its own.
std::string tray_tooltip(double balance, double bought, double percent, std::string_view currency,
                         std::string_view forecast, std::string_view age);

}  // namespace quillmere
