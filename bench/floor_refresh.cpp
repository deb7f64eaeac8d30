// The floor window's refreshes (bench_bare_window --fetch), in a module of its own so that
// libcurl and its TLS stack load only when the first refresh starts, as in the program: the
// token check and the balance read on one easy handle, every 30 s, on a thread of their own.

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr std::chrono::seconds REFRESH_PERIOD{30};

size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool refresh(const std::string& base, const std::string& ca_file) {
    CURL* handle = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer sk-bench-token");
    headers = curl_slist_append(headers, "Accept: application/json");
    std::string body;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_URL, (base + "/v1/models").c_str());
    bool ok = curl_easy_perform(handle) == CURLE_OK;
    body.clear();
    curl_easy_setopt(handle, CURLOPT_URL, (base + "/user/balance").c_str());
    ok = ok && curl_easy_perform(handle) == CURLE_OK && !body.empty();
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return ok;
}

}  // namespace

// Returns at once; the thread runs until the process ends.
extern "C" __attribute__((visibility("default"))) void floor_start_refreshes(const char* base,
                                                                             const char* ca_file) {
    std::thread([base = std::string(base), ca_file = std::string(ca_file)] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        for (;;) {
            if (!refresh(base, ca_file)) {
                std::fprintf(stderr, "bench_bare_window: a refresh failed\n");
            }
            std::this_thread::sleep_for(REFRESH_PERIOD);
        }
    }).detach();
}
