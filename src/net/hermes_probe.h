#pragma once

#include "net/service_results.h"

#include <chrono>
#include <stop_token>
#include <string>

namespace quillmere {

inline constexpr std::chrono::milliseconds HERMES_TIMEOUT{1500};

// Asks the Hermes dashboard at `url` (its base address) whether it runs and how many sessions
// are active. Empty `url` sends nothing. Blocks; never throws; every failure reads as down, a stop
// request on `stop` included.
HermesStatus hermes_probe(const std::string& url);
HermesStatus hermes_probe(const std::string& url, std::chrono::milliseconds timeout,
                          std::stop_token stop = {});

}  // namespace quillmere
