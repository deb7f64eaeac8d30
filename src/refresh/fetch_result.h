#pragma once

#include <string>

namespace quillmere {

// What one refresh worker hands to the UI thread: the balance read, the silent flag of the
// request, and the Hermes state.
struct FetchResult {
    bool ok = false;
    std::string msg;
    double balance = 0.0;
    std::string currency = "USD";
    bool silent = false;
    bool hermes_now = false;
    long long sessions_now = 0;
};

}  // namespace quillmere
