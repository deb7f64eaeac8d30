#pragma once

namespace quillmere {

// When a tracking session begins: at the first good balance when none has begun yet, and again
// whenever Hermes goes away or its last active session ends.
class SessionTracking {
  public:
    // `session_started`: the stored settings say a session has begun.
    explicit SessionTracking(bool session_started) : needs_baseline_(!session_started) {}

    // Takes the Hermes state of one result; true when it ends the current session.
    bool hermes_ends_session(bool hermes_now, long long sessions_now);
    // True when this result's balance is the first one of a session yet to begin.
    bool takes_baseline(bool ok, double balance) const;
    // A session has begun (from a baseline, a reset or a save).
    void session_began() { needs_baseline_ = false; }

    bool needs_baseline() const { return needs_baseline_; }
    bool hermes_up() const { return hermes_up_; }
    long long hermes_sessions() const { return hermes_sessions_; }

  private:
    bool needs_baseline_;
    bool hermes_up_ = false;
    long long hermes_sessions_ = -1;
};

}  // namespace quillmere
