#pragma once

#include "model/burn_rate.h"

#include <chrono>
#include <optional>
#include <span>

namespace quillmere {

// Decides when the desktop hears that the balance is running out: once when the forecast first
// says it lasts WARN_WITHIN or less, and again only after the forecast has said more than
// REARM_BEYOND, or after a top-up (or the first reading of another account). Without a pace
// (too little data, no recent data) nothing changes, and only a reading brings news: a failed
// read or a start tells nothing.
class RunOutWarning {
  public:
    static constexpr std::chrono::hours WARN_WITHIN{24};
    static constexpr std::chrono::hours REARM_BEYOND{48};

    // How the forecast put it when the warning is due.
    struct RunOut {
        double hours = 0.0;     // the balance lasts this long
        double per_hour = 0.0;  // at this pace
    };

    // The last of `readings` (in the order taken) was just taken; what to tell when the warning
    // is due now, else nothing.
    std::optional<RunOut> reading_taken(std::span<const BalanceReading> readings);

    // Takes over the state that `readings`, taken in earlier runs, left: a warning they gave is
    // not given again for the same run-out. Nothing is due from them.
    void catch_up(std::span<const BalanceReading> readings);

  private:
    // What the forecast measured at the last of `readings` says: a top-up or a pace far from
    // running out arms the warning again, one within WARN_WITHIN (a top-up before it or not) is
    // due when armed, the rest changes nothing.
    enum class Step { none, rearm, within };
    struct Measure {
        Step step = Step::none;
        RunOut run_out;  // for `within`
    };
    static Measure measure(std::span<const BalanceReading> readings);

    bool armed_ = true;
};

}  // namespace quillmere
