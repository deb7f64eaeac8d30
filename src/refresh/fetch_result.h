#pragma once

#include "net/service_results.h"

#include <optional>
#include <string>

namespace quillmere {

// What one refresh worker hands to the UI thread: the balance read, the silent flag of the
// request, the Hermes state, then what the balance answer said beyond the balance.
struct FetchResult {
    bool ok = false;
    std::string msg;
    double balance = 0.0;
    std::string currency = "USD";
    bool silent = false;
    bool hermes_now = false;
    long long sessions_now = 0;
    std::optional<BalanceParts> parts = std::nullopt;
    std::optional<bool> available = std::nullopt;
};

}  // namespace quillmere
