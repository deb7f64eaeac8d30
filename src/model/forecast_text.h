#pragma once

#include "model/burn_rate.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// "$1.35/h"; a pace below a cent an hour keeps enough decimals not to read as none.
std::string pace_text(double per_hour, std::string_view currency);

// How long the balance lasts at the pace, in hours: nothing without a pace or without spend,
// 0 once nothing is left.
std::optional<double> hours_left(const Pace& pace, double balance);

// "≈ 3 h 20 min left at $1.35/h"; "not enough data yet" or "no recent data" without a pace;
// "more than 90 days left at $0.002/h" past 90 days.
std::string forecast_text(const Pace& pace, double balance, std::string_view currency);

// The same without the pace, for a line that has no room for it: "≈ 3 h 20 min left", "more than
// 90 days left", "nothing left"; the texts without a pace as above.
std::string time_left_text(const Pace& pace, double balance);

}  // namespace quillmere
