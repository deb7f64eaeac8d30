/*
 * Runs GET requests over one reusable libcurl handle. The constructor loads the library, builds
 * the header list and sets the options that hold for the whole session; get() then sets the
 * per-request ones, performs the transfer and clears the address again. Body bytes arrive through
 * collect_body, and a stop request is noticed by abort_when_stopped. Failed transfers return
 * nullopt, but setup failures and refused options throw, so callers must catch. Header texts are
 * wiped both in the caller's vector and in libcurl's list.
 */
#include "net/http_session.h"

#include "net/curl_library.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quillmere {
namespace {

// Overwrites text that may hold a secret before it is freed; the writes through a volatile
// pointer are not optimised away.
void wipe(char* text, std::size_t size) {
    volatile char* bytes = text;
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

// Wipes the header texts a session was given, however its construction ends.
class HeaderTextsWiper {
  public:
    explicit HeaderTextsWiper(std::vector<std::string>& texts) : texts_(texts) {}
    HeaderTextsWiper(const HeaderTextsWiper&) = delete;
    HeaderTextsWiper& operator=(const HeaderTextsWiper&) = delete;
    ~HeaderTextsWiper() {
        for (std::string& text : texts_) {
            wipe(text.data(), text.size());
        }
    }

  private:
    std::vector<std::string>& texts_;
};

// Lives on the stack of get() for one transfer; body points into the answer being built there.
struct BodySink {
    std::string* body = nullptr;
    bool keep = false;
    bool overflowed = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (!sink->keep) {
        // Claiming the bytes as consumed lets an unwanted body run to its end, so the connection
        // stays usable for the next request.
        return bytes;
    }
    // Checked before appending, so the kept body never passes the limit. The flag lets get() tell
    // this abort from other write errors.
    if (sink->body->size() + bytes > HttpSession::MAX_BODY_BYTES) {
        sink->overflowed = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Returning non-zero makes libcurl abandon the transfer.
int abort_when_stopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(user)->stop_requested() ? 1 : 0;
}

struct UrlDeleter {
    // A CURLU exists only once the library has loaded, so get() can't be null here.
    void operator()(CURLU* url) const { CurlLibrary::get()->url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Parsed without scheme guessing: an address that does not name http or https is refused here,
// before libcurl could fill in a scheme of its own choosing.
UrlHandle parse_web_address(const CurlLibrary& curl, const std::string& url) {
    UrlHandle parsed(curl.url());
    if (!parsed || curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    char* scheme = nullptr;
    if (curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return nullptr;
    }
    const std::string_view name(scheme);
    // name is a view into scheme, so the comparison must come before the string is freed.
    const bool allowed = name == "http" || name == "https";
    curl.free_string(scheme);
    return allowed ? std::move(parsed) : nullptr;
}

template <typename Value>
void set_option(CURL* handle, CURLoption option, Value value) {
    // easy_setopt is variadic and converts nothing, so the value must already have the type
    // libcurl reads for the option. That is why callers write 1L or cast to long instead of
    // passing an int.
    if (CurlLibrary::get()->easy_setopt(handle, option, value) != CURLE_OK) {
        throw std::runtime_error("libcurl refused an option");
    }
}

}  // namespace

void HttpSession::HandleDeleter::operator()(CURL* handle) const {
    CurlLibrary::get()->easy_cleanup(handle);
}

void HttpSession::HeaderListDeleter::operator()(curl_slist* list) const {
    // These are libcurl's own copies of the header texts, so wiping the caller's vector doesn't
    // reach them. It has to happen before the list is freed.
    for (const curl_slist* item = list; item != nullptr; item = item->next) {
        wipe(item->data, std::strlen(item->data));
    }
    CurlLibrary::get()->slist_free_all(list);
}

HttpSession::HttpSession(std::chrono::milliseconds timeout, std::vector<std::string> headers,
                         const std::string& ca_bundle, std::stop_token stop)
    : stop_(std::move(stop)) {
    // Declared ahead of anything that can throw, so its destructor also runs when loading or an
    // option fails.
    const HeaderTextsWiper wiper(headers);
    const CurlLibrary* curl = CurlLibrary::get();
    if (curl == nullptr) {
        throw std::runtime_error("libcurl could not be loaded");
    }
    handle_.reset(curl->easy_init());
    if (!handle_) {
        throw std::bad_alloc();
    }
    for (const auto& header : headers) {
        // A failed append returns null and leaves the existing list as it was, still owned by
        // headers_ and wiped by its deleter.
        curl_slist* grown = curl->slist_append(headers_.get(), header.c_str());
        if (!grown) {
            throw std::bad_alloc();
        }
        if (!headers_) {
            headers_.reset(grown);  // later appends keep the same head
        }
    }
    CURL* handle = handle_.get();
    // Keeps libcurl from using signals for its timeouts, which would be unsound with requests on
    // worker threads.
    set_option(handle, CURLOPT_NOSIGNAL, 1L);
    set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set_option(handle, CURLOPT_FOLLOWLOCATION, 0L);
    set_option(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set_option(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps credentials from a user's .netrc file out of the requests.
    set_option(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // The limit holds for each transfer, not for the session: two calls with 8 seconds each can
    // take 16.
    set_option(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    set_option(handle, CURLOPT_WRITEFUNCTION, collect_body);
    if (headers_) {
        set_option(handle, CURLOPT_HTTPHEADER, headers_.get());
    }
    if (!ca_bundle.empty()) {
        set_option(handle, CURLOPT_CAINFO, ca_bundle.c_str());
    }
    // A default stop_token can never fire, so the progress callback is left out for it.
    if (stop_.stop_possible()) {
        set_option(handle, CURLOPT_XFERINFOFUNCTION, abort_when_stopped);
        // libcurl keeps this pointer to the member, so the session must stay at one address; the
        // deleted copy operations also rule out moving.
        set_option(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&stop_));
        // Despite its name this is what enables the callback: libcurl doesn't call it while
        // NOPROGRESS is 1.
        set_option(handle, CURLOPT_NOPROGRESS, 0L);
    }
}

// Members are destroyed in reverse order: the header list, the easy handle, then the stop token
// that the handle points at.
HttpSession::~HttpSession() = default;

std::optional<HttpAnswer> HttpSession::get(const std::string& url, bool keep_body) {
    const CurlLibrary& curl = *CurlLibrary::get();
    const UrlHandle address = parse_web_address(curl, url);
    if (!address || stop_.stop_requested()) {
        return std::nullopt;
    }
    HttpAnswer answer;
    BodySink sink{&answer.body, keep_body, false};
    CURL* handle = handle_.get();
    // libcurl keeps the pointer without copying the address, so it must outlive the transfer.
    set_option(handle, CURLOPT_CURLU, address.get());
    set_option(handle, CURLOPT_HTTPGET, 1L);
    set_option(handle, CURLOPT_WRITEDATA, &sink);
    // Options persist on the handle, so the limit is set on each call; 0 lifts one left by an
    // earlier request that kept its body.
    set_option(handle, CURLOPT_MAXFILESIZE_LARGE,
               static_cast<curl_off_t>(keep_body ? MAX_BODY_BYTES : 0));
    const CURLcode result = curl.easy_perform(handle);
    // The address handle dies with this call; the easy handle must not keep pointing at it.
    set_option(handle, CURLOPT_CURLU, static_cast<CURLU*>(nullptr));
    // Two ways to hit the limit: the server announces a larger size, or it announces none and
    // collect_body stops the transfer midway. Both still count as an answer, because the status
    // arrived before the body.
    const bool too_large =
        result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && sink.overflowed);
    if (result != CURLE_OK && !too_large) {
        return std::nullopt;
    }
    if (curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK) {
        return std::nullopt;
    }
    if (too_large) {
        // Drops the partial body, so that a reader gets empty text instead of truncated JSON.
        answer.body.clear();
    }
    return answer;
}

}  // namespace quillmere
