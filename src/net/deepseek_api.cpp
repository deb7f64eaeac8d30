#include "net/deepseek_api.h"

#include "net/balance_body_reader.h"
#include "net/http_session.h"
#include "words/wording.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

constexpr std::string_view BEARER = "Authorization: Bearer ";

BalanceResult refused(std::string message) {
    return BalanceResult{false, std::move(message)};
}

BalanceResult network_error() {
    return refused(words::translate("Service", NETWORK_ERROR_MESSAGE.data()));
}

// Refuses the ASCII control characters, tab included. The unsigned cast matters: as a signed char,
// a byte above 0x7F would be negative and be refused as well.
bool is_header_safe_token(std::string_view token) {
    // libcurl sends header text verbatim, so a CR or LF here would start a header of its own.
    return std::none_of(token.begin(), token.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

BalanceResult fetch_balance(const std::string& token) {
    return fetch_balance(token, DeepSeekEndpoint{});
}

BalanceResult fetch_balance(const std::string& token, const DeepSeekEndpoint& endpoint,
                            std::stop_token stop) {
    try {
        if (!is_header_safe_token(token)) {
            return network_error();
        }
        // Built in place, so that no copy of the token is left behind unwiped: the session
        // wipes these texts.
        std::vector<std::string> headers;
        headers.reserve(2);
        std::string& authorization = headers.emplace_back();
        authorization.reserve(BEARER.size() + token.size());
        authorization.append(BEARER).append(token);
        headers.emplace_back("Accept: application/json");
        // One session for both calls: the balance read rides on the check's connection.
        HttpSession session(endpoint.timeout, std::move(headers), endpoint.ca_bundle,
                            std::move(stop));
        const auto check = session.get(endpoint.base_url + "/v1/models", false);
        if (!check) {
            return network_error();
        }
        if (check->status == 401) {
            return refused(words::translate("Service", "Invalid or expired API key"));
        }
        if (check->status != 200) {
            return refused(words::fill(words::translate("Service", "API error: HTTP %1"),
                                       {std::to_string(check->status)}));
        }
        const auto balance = session.get(endpoint.base_url + "/user/balance", true);
        if (!balance) {
            return network_error();
        }
        if (balance->status != 200) {
            return BalanceResult{true,
                                 words::translate("Service", "Key valid (balance fetch failed)")};
        }
        return read_balance_body(balance->body);
    } catch (...) {
        return network_error();
    }
}

}  // namespace quillmere
