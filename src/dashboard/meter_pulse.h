#pragma once

namespace quillmere {

// From this usage percent on, the border around the meter pulses.
inline constexpr double PULSE_FROM_PERCENT = 75.0;

}  // namespace quillmere
