#pragma once

#include "refresh/fetch_result.h"

#include <string>

namespace quillmere {

// What a refresh worker is given: copies, so that it reads nothing of the window.
struct RefreshRequest {
    std::string token;
    std::string hermes_url;
};

// The window as the refresh cycle sees it: whether a refresh may start, what it asks for, and
// where each result goes.
class RefreshTarget {
  public:
    virtual ~RefreshTarget() = default;

    // An account is set up and closing has not begun.
    virtual bool may_refresh() const = 0;
    // The dashboard is shown for a set-up account and closing has not begun.
    virtual bool wants_periodic_refresh() const = 0;
    // Closing has not begun; once it has, no result is applied any more.
    virtual bool still_running() const = 0;
    virtual RefreshRequest refresh_request() const = 0;
    // A worker is on its way; its result follows through apply_result().
    virtual void refresh_started() = 0;
    // Called by the drain alone, once per worker. It may open a box and so run the event loop.
    virtual void apply_result(const FetchResult& result) = 0;
};

}  // namespace quillmere
