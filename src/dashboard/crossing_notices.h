#pragma once

namespace quillmere {

// Decides when the desktop hears about the budget: once when the banner first shows in a
// crossing of the threshold, and once when the balance first reaches 0. A dismissal and the
// banner's return within the same crossing stay quiet; falling back below the threshold (or a
// top-up above 0) starts afresh.
class CrossingNotices {
  public:
    // After each evaluation of the alert; true when a notification is due now.
    bool alert_evaluated(bool alert_active, bool alert_shown);
    // After each successful refresh; true when a notification is due now.
    bool balance_read(double balance);

  private:
    bool alert_told_ = false;
    bool empty_told_ = false;
};

}  // namespace quillmere
