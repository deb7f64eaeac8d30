#pragma once

#include "net/service_results.h"

#include <string>

namespace quillmere {

// The two network calls as one replaceable object, so that the window can be tested without a
// network. Implementations must be callable from any thread at the same time.
class ServiceClient {
  public:
    virtual ~ServiceClient() = default;
    virtual BalanceResult fetch_balance(const std::string& token) = 0;
    virtual HermesStatus hermes_probe(const std::string& url) = 0;
};

}  // namespace quillmere
