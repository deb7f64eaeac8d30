#include "net/network_service_client.h"

#include "net/deepseek_api.h"
#include "net/hermes_probe.h"

namespace quillmere {

BalanceResult NetworkServiceClient::fetch_balance(const std::string& token) {
    return quillmere::fetch_balance(token);
}

HermesStatus NetworkServiceClient::hermes_probe(const std::string& url) {
    return quillmere::hermes_probe(url);
}

}  // namespace quillmere
