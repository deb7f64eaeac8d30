#pragma once

namespace quillmere {

// Decides when the desktop hears about the budget: once when the banner first shows in a
// crossing of the threshold, and once more when the used share reaches 100 %. A dismissal and
// the banner's return within the same crossing stay quiet; falling back below the threshold
// (or below 100 %) starts afresh.
//
// Only a balance read brings news. Every evaluation counts as told, so one that no read follows
// (the start with the stored figures, a switch of view, a re-check) tells nothing, and a later
// read tells only what changed since: the stored figures at a start were told by the run that
// read them, and a crossing that happened while the program was closed is told by the first read.
class CrossingNotices {
  public:
    // After each evaluation of the alert, with the percent it measured.
    void alert_evaluated(bool alert_active, bool alert_shown, double percent);
    // The last evaluation was of a balance just read: true when a notification is due now.
    bool balance_read();

  private:
    bool alert_told_ = false;
    bool used_up_told_ = false;
    bool untold_ = false;  // the last evaluation found something not told before it
};

}  // namespace quillmere
