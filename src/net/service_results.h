#pragma once

#include "words/wording.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The message of every call to the service that could not be completed.
inline constexpr std::string_view NETWORK_ERROR_MESSAGE =
    QT_TRANSLATE_NOOP("Service", "Network error - check your internet connection");

// What a balance is made of: the money paid in and the money the service granted.
struct BalanceParts {
    double paid = 0.0;     // `topped_up_balance`
    double granted = 0.0;  // `granted_balance`
};

// Outcome of verifying a token and reading the balance; every failure is one of these too.
struct BalanceResult {
    bool ok = false;
    std::string message;
    double balance = 0.0;
    std::string currency = "USD";
    // The parts of the entry the balance was read from, where it gives both as numbers.
    std::optional<BalanceParts> parts = std::nullopt;
    // The body's `is_available` where it is true or false: false while the account cannot make
    // calls. Nothing when the body does not say.
    std::optional<bool> available = std::nullopt;
};

// Outcome of probing the Hermes dashboard; every failure reads as down with 0 sessions.
struct HermesStatus {
    bool up = false;
    long long active_sessions = 0;
};

}  // namespace quillmere
