#include "tray/run_out_warning.h"

#include "model/forecast_text.h"

namespace quillmere {
namespace {

constexpr double hours_of(std::chrono::hours span) {
    return static_cast<double>(span.count());
}

// The last reading follows a top-up, or starts another account's readings.
bool starts_afresh(std::span<const BalanceReading> readings) {
    const BalanceReading& last = readings.back();
    return last.new_account ||
           (readings.size() > 1 && last.balance > readings[readings.size() - 2].balance);
}

}  // namespace

RunOutWarning::Measure RunOutWarning::measure(std::span<const BalanceReading> readings) {
    const BalanceReading& last = readings.back();
    const Pace pace = burn_rate(readings, last.at);
    const auto left = hours_left(pace, last.balance);
    if (left && *left <= hours_of(WARN_WITHIN)) {
        return {Step::within, {*left, std::get<BurnRate>(pace).spend_per_hour}};
    }
    // A pace without spend is as far from running out as can be.
    const bool far =
        std::holds_alternative<BurnRate>(pace) && (!left || *left > hours_of(REARM_BEYOND));
    return {far || starts_afresh(readings) ? Step::rearm : Step::none, {}};
}

std::optional<RunOutWarning::RunOut> RunOutWarning::reading_taken(
    std::span<const BalanceReading> readings) {
    if (readings.empty()) {
        return std::nullopt;
    }
    const Measure measured = measure(readings);
    // A top-up that still leaves less than a day is news of its own.
    if (starts_afresh(readings)) {
        armed_ = true;
    }
    if (measured.step == Step::rearm) {
        armed_ = true;
    } else if (measured.step == Step::within && armed_) {
        armed_ = false;
        return measured.run_out;
    }
    return std::nullopt;
}

void RunOutWarning::catch_up(std::span<const BalanceReading> readings) {
    // The latest reading that settles the state decides it; most runs find it at the end.
    for (std::size_t count = readings.size(); count > 0; --count) {
        const Step step = measure(readings.first(count)).step;
        if (step != Step::none) {
            armed_ = step == Step::rearm;
            return;
        }
    }
}

}  // namespace quillmere
