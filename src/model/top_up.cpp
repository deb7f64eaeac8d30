/*
 * Detects a rise of the account balance and books it as money bought. balance_rise compares two
 * readings in cents and yields the difference; add_to_amount_bought then adds a rise to whichever
 * setting usage() takes as the amount bought, so the spent figures stay in step.
 */
#include "model/top_up.h"

#include "model/pricing.h"

#include <cmath>

namespace quillmere {
namespace {

constexpr double CENTS = 100.0;

double in_cents(double amount) {
    return std::round(amount * CENTS);
}

}  // namespace

std::optional<double> balance_rise(double stored, std::string_view stored_currency, double read,
                                   std::string_view read_currency) {
    // Written as !(stored > 0) so that NaN is turned away along with zero and negative balances.
    if (stored_currency != read_currency || !(stored > 0) || !std::isfinite(stored) ||
        !std::isfinite(read)) {
        return std::nullopt;
    }
    // Counted in cents, so that 12.30 after 12.29 is a cent whatever the doubles' last digits.
    const double rise = (in_cents(read) - in_cents(stored)) / CENTS;
    if (rise < SMALLEST_TOP_UP) {
        return std::nullopt;
    }
    return rise;
}

void add_to_amount_bought(Settings& settings, double rise) {
    const bool calibrated = _calibrated(settings).has_value();
    const double anchor = calibrated ? settings.calib_topups() : settings.spend_allocation();
    double raised = anchor + rise;
    // The tolerance absorbs floating-point noise in a whole-cent anchor. An anchor of 20.005 is
    // half a cent off, so its sum is left unrounded.
    if (std::abs(anchor * CENTS - in_cents(anchor)) < 1e-6) {
        raised = in_cents(raised) / CENTS;
    }
    if (calibrated) {
        settings.set_calib_topups(raised);
    } else {
        settings.set_spend_allocation(raised);
    }
}

}  // namespace quillmere
