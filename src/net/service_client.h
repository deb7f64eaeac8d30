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
    // Ends every call in progress within about a second and makes every later call fail at once,
    // each with its failure result. For the end of the process: no call may outlive it.
    virtual void abort_transfers() = 0;
};

}  // namespace quillmere
