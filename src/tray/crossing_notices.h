#pragma once

namespace quillmere {

// Decides when the desktop hears about the budget: once when the banner first shows in a
// crossing of the threshold, and once more when the used share reaches 100 %. A dismissal and
// the banner's return within the same crossing stay quiet; falling back below the threshold
// (or below 100 %) starts afresh.
class CrossingNotices {
  public:
    // After each evaluation of the alert, with the percent it measured; true when a
    // notification is due now.
    bool alert_evaluated(bool alert_active, bool alert_shown, double percent);

  private:
    bool alert_told_ = false;
    bool used_up_told_ = false;
};

}  // namespace quillmere
