#pragma once

#include "settings/settings.h"

class QWidget;

namespace quillmere {

// The window as its desktop companion sees it: what it shows, and the few actions the tray's
// menu asks of it.
class CompanionWindow {
  public:
    virtual ~CompanionWindow() = default;

    // The window to raise, to close, and to own the history window.
    virtual QWidget& companion_widget() = 0;
    // The settings as the window has stored and shows them.
    virtual const Settings& shown_settings() const = 0;
    // An account to track is set up.
    virtual bool account_configured() const = 0;
    // The rise of the balance the dashboard offers to add to the amount bought; 0 while none.
    virtual double top_up_offered() const = 0;
    // The tray's "Refresh now" (not silent) and "New Session".
    virtual void refresh_balance(bool silent) = 0;
    virtual void new_session() = 0;
};

}  // namespace quillmere
