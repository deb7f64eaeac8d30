/*
 * Forwards each call to the free function of the same name; only the balance call uses endpoint_,
 * while the probe's address comes from its caller.
 */
#include "net/network_service_client.h"

#include "net/hermes_probe.h"

#include <utility>

namespace quillmere {

NetworkServiceClient::NetworkServiceClient(DeepSeekEndpoint endpoint)
    : endpoint_(std::move(endpoint)) {}

BalanceResult NetworkServiceClient::fetch_balance(const std::string& token) {
    return quillmere::fetch_balance(token, endpoint_);
}

HermesStatus NetworkServiceClient::hermes_probe(const std::string& url) {
    return quillmere::hermes_probe(url);
}

}  // namespace quillmere
