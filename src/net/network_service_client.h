#pragma once

#include "net/deepseek_api.h"
#include "net/service_client.h"

namespace quillmere {

// The real network behind the window's service seam. The endpoint is the DeepSeek API unless a
// test points it at a server of its own.
class NetworkServiceClient : public ServiceClient {
  public:
    explicit NetworkServiceClient(DeepSeekEndpoint endpoint = {});

    BalanceResult fetch_balance(const std::string& token) override;
    HermesStatus hermes_probe(const std::string& url) override;

  private:
    DeepSeekEndpoint endpoint_;
};

}  // namespace quillmere
