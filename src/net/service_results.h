#pragma once

#include "words/wording.h"

#include <string>
#include <string_view>

namespace quillmere {

// The message of every call to the service that could not be completed.
inline constexpr std::string_view NETWORK_ERROR_MESSAGE =
    QT_TRANSLATE_NOOP("Service", "Network error - check your internet connection");

// Outcome of verifying a token and reading the balance; every failure is one of these too.
struct BalanceResult {
    bool ok = false;
    std::string message;
    double balance = 0.0;
    std::string currency = "USD";
};

// Outcome of probing the Hermes dashboard; every failure reads as down with 0 sessions.
struct HermesStatus {
    bool up = false;
    long long active_sessions = 0;
};

}  // namespace quillmere
