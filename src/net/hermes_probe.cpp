#include "net/hermes_probe.h"

#include "net/http_session.h"
#include "net/status_body_reader.h"

#include <utility>

namespace quillmere {
namespace {

// The base address without its trailing slashes, followed by the status path.
std::string status_address(std::string url) {
    const auto last_kept = url.find_last_not_of('/');
    url.erase(last_kept == std::string::npos ? 0 : last_kept + 1);
    return url + "/api/status";
}

}  // namespace

HermesStatus hermes_probe(const std::string& url) {
    return hermes_probe(url, HERMES_TIMEOUT);
}

HermesStatus hermes_probe(const std::string& url, std::chrono::milliseconds timeout,
                          std::stop_token stop) {
    try {
        if (url.empty()) {
            return {};
        }
        // No headers of our own: nothing the user did not type goes to this address.
        HttpSession session(timeout, {}, {}, std::move(stop));
        const auto answer = session.get(status_address(url), true);
        if (!answer || answer->status != 200) {
            return {};
        }
        return read_status_body(answer->body);
    } catch (...) {
        return {};
    }
}

}  // namespace quillmere
