#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

using CURL = void;  // as curl.h declares it
struct curl_slist;

namespace quillmere {

// What a server answered: its status code and, when asked for, its body.
struct HttpAnswer {
    long status = 0;
    std::string body;
};

// One libcurl easy handle for a run of GET requests to the same server, so that they share one
// connection. Certificate and host-name checks are always on, redirects are never followed and
// only http:// and https:// addresses are accepted. Not shared between threads.
//
// A stop request on `stop` ends a request in progress within about a second (libcurl looks at it
// between waits of at most one second) and fails every later one at once.
class HttpSession {
  public:
    // Bodies larger than this are not kept: the answer comes back with an empty body.
    static constexpr std::size_t MAX_BODY_BYTES = std::size_t{1024} * 1024;

    // `ca_bundle` empty means the system's trust store. A header may carry a secret (the API
    // token): the session wipes the texts it is given once libcurl has its own copies, and those
    // copies when it ends.
    HttpSession(std::chrono::milliseconds timeout, std::vector<std::string> headers,
                const std::string& ca_bundle = {}, std::stop_token stop = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // nullopt when the request could not be completed or the address was refused.
    std::optional<HttpAnswer> get(const std::string& url, bool keep_body);

  private:
    struct HandleDeleter {
        void operator()(CURL* handle) const;
    };
    struct HeaderListDeleter {
        void operator()(curl_slist* list) const;
    };

    std::stop_token stop_;  // libcurl's progress callback reads it through a pointer
    std::unique_ptr<CURL, HandleDeleter> handle_;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers_;
};

}  // namespace quillmere
