#pragma once

namespace quillmere {

inline constexpr double MIN_ALPHA = 0.35;
inline constexpr double MAX_ALPHA = 1.0;

// The window's opacity after one wheel event: 0.05 per notch of 120 (fractions allowed) for large
// deltas, one notch either way for smaller ones, and by button number (4 = up) when there is no
// delta; always within MIN_ALPHA to MAX_ALPHA.
double wheel_alpha(double alpha, int delta, int button);

double clamp_alpha(double alpha);

}  // namespace quillmere
