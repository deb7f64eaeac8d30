#pragma once

#include <optional>

namespace quillmere {

// The real blended rate measured against the DeepSeek dashboard, in dollars per million tokens:
// the money spent (top-ups less the balance, never below 0) over the tokens used. Nothing when
// the tokens or the top-ups are not above 0, when nothing was spent, or when the rate is not a
// finite figure above 0.
std::optional<double> calibration_rate(double tokens, double topups, double balance);

}  // namespace quillmere
