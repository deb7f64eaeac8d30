#pragma once

#include "net/deepseek_api.h"
#include "net/service_client.h"

#include <stop_token>

namespace quillmere {

// The real network behind the window's service seam.
class NetworkServiceClient : public ServiceClient {
  public:
    NetworkServiceClient() = default;
    // The DeepSeek calls go to `endpoint` instead: tests point them at a loopback server.
    explicit NetworkServiceClient(DeepSeekEndpoint endpoint);

    BalanceResult fetch_balance(const std::string& token) override;
    HermesStatus hermes_probe(const std::string& url) override;
    void abort_transfers() override;

  private:
    const DeepSeekEndpoint endpoint_{};
    std::stop_source abort_;
};

}  // namespace quillmere
