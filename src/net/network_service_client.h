#pragma once

#include "net/service_client.h"

namespace quillmere {

// The real network behind the window's service seam.
class NetworkServiceClient : public ServiceClient {
  public:
    BalanceResult fetch_balance(const std::string& token) override;
    HermesStatus hermes_probe(const std::string& url) override;
};

}  // namespace quillmere
