#pragma once

#include "net/service_results.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillmere {

inline constexpr std::string_view API_BASE = "https://api.deepseek.com";
inline constexpr std::chrono::seconds NET_TIMEOUT{8};

// Where the DeepSeek calls go and how long each may take. The program always uses API_BASE,
// NET_TIMEOUT and the system's trust store; tests point it at a loopback server.
struct DeepSeekEndpoint {
    std::string base_url{API_BASE};
    std::chrono::milliseconds timeout{NET_TIMEOUT};
    // Empty means the system's trust store.
    std::string ca_bundle;
};

// Checks the token against the API and reads the account's balance. Blocks; never throws;
// safe to call from several threads at once. A stop request on `stop` ends the call within about
// a second with the network-error result.
BalanceResult fetch_balance(const std::string& token);
BalanceResult fetch_balance(const std::string& token, const DeepSeekEndpoint& endpoint,
                            std::stop_token stop = {});

}  // namespace quillmere
