#pragma once

#include "net/service_results.h"

#include <string_view>

namespace quillmere {

// The result of a token that the service accepted, from the body of its balance answer:
// "Valid" with the first USD or CNY entry that holds a balance, "Key valid (no balance info)"
// when no entry does, and "Key valid (balance fetch failed)" for a body it cannot read. The
// entry's paid and granted parts and the account's `is_available` come with it where the body
// gives them; the balance itself is `total_balance` alone.
BalanceResult read_balance_body(std::string_view body);

}  // namespace quillmere
