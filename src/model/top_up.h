#pragma once

#include "settings/settings.h"

#include <optional>
#include <string_view>

namespace quillmere {

// The smallest rise of the balance that counts as a top-up: one cent.
inline constexpr double SMALLEST_TOP_UP = 0.01;

// How much a balance just read rose above the stored one, in whole cents, when that is a top-up
// to offer: at least SMALLEST_TOP_UP, in the same currency. A stored balance that is not above 0
// has nothing to rise from.
std::optional<double> balance_rise(double stored, std::string_view stored_currency, double read,
                                   std::string_view read_currency);

// Raises the anchor of the usage figures by `rise`: `calib_topups` while calibration is active,
// since it takes the place of the amount bought then, else `spend_allocation`. An anchor kept in
// whole cents stays in whole cents.
void add_to_amount_bought(Settings& settings, double rise);

}  // namespace quillmere
