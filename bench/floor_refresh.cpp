// The floor window's refreshes (bench_bare_window --fetch), in a module of its own so that
// libcurl and its TLS stack load only when the first refresh starts, as in the program: the
// token check and the balance read on one easy handle, every 30 s, on a thread of their own.

#include "plain_curl_refresh.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr std::chrono::seconds REFRESH_PERIOD{30};

}  // namespace

// Returns at once; the thread runs until the process ends.
extern "C" __attribute__((visibility("default"))) void floor_start_refreshes(const char* base,
                                                                             const char* ca_file) {
    std::thread([base = std::string(base), ca_file = std::string(ca_file)] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        for (;;) {
            if (!plain_curl_refresh(base, ca_file)) {
                std::fprintf(stderr, "bench_bare_window: a refresh failed\n");
            }
            std::this_thread::sleep_for(REFRESH_PERIOD);
        }
    }).detach();
}
