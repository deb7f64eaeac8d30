#pragma once

#include "model/burn_rate.h"

#include <string>
#include <string_view>

namespace quillmere {

// "≈ 3 h 20 min left at $1.35/h"; "not enough data yet" or "no recent data" without a pace;
// "more than 90 days left at $0.002/h" past 90 days.
std::string forecast_text(const Pace& pace, double balance, std::string_view currency);

}  // namespace quillmere
