#pragma once

namespace quillmere {

inline constexpr double MIN_ALPHA = 0.35;
inline constexpr double MAX_ALPHA = 1.0;
inline constexpr double ALPHA_PER_STEP = 0.05;

// Opacity steps of one wheel event: whole notches of 120 (fractions allowed) for large deltas,
// one step either way for smaller ones, and by button number (4 = up) when there is no delta.
double wheel_step(int delta, int button);

double clamp_alpha(double alpha);

}  // namespace quillmere
