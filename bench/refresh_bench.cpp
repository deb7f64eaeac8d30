// One refresh's network part against the loopback HTTPS server: the program's client
// (fetch_balance: the token check and the balance read) against plain libcurl making the same
// two requests on one easy handle. Runs both alternately and prints, per side, the median wall
// time and the connections the server accepted per refresh.
//
// Usage: bench_refresh [ROUNDS]

#include "net/deepseek_api.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "plain_curl_refresh.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace quillmere;
using namespace quillmere::testing;
using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: with 100 times, index 50, the 51st smallest. There must be at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const LocalCertificateAuthority authority("Quillmere bench CA");
    LoopbackHttpServer server(authority.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
    server.answer("/v1/models", CannedReply(200, R"({"object":"list","data":[]})"));
    server.answer("/user/balance",
                  CannedReply(200, R"({"is_available":true,"balance_infos":[)"
                                   R"({"currency":"USD","total_balance":"12.50"}]})"));
    // The process id keeps runs at the same time from overwriting each other's CA file.
    const std::filesystem::path ca_file =
        std::filesystem::temp_directory_path() / ("quillmere-bench-ca-" + std::to_string(getpid()));
    // The temporary stream closes at the end of this statement, so the PEM is on disk before
    // either client reads it.
    std::ofstream(ca_file) << authority.certificate_pem();
    const DeepSeekEndpoint endpoint{server.base_url(), std::chrono::seconds(15), ca_file.string()};

    std::vector<double> ours;
    std::vector<double> plain;
    int our_connections = 0;
    int plain_connections = 0;
    bool all_ok = true;
    for (int round = 0; round < rounds; ++round) {
        // Connections are counted outside the timed span, so the counting adds nothing to the
        // measured time.
        int before = server.settled_connection_count();
        Clock::time_point start = Clock::now();
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, later rounds would time a skipped call.
        all_ok = fetch_balance("sk-bench", endpoint).ok && all_ok;
        ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        our_connections += server.settled_connection_count() - before;

        before = server.settled_connection_count();
        start = Clock::now();
        all_ok = plain_curl_refresh(server.base_url(), ca_file.string()) && all_ok;
        plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        plain_connections += server.settled_connection_count() - before;
    }
    std::filesystem::remove(ca_file);
    std::printf("refresh_ms=%.3f plain_ms=%.3f connections=%.2f plain_connections=%.2f ok=%d\n",
                median(ours), median(plain), double(our_connections) / rounds,
                double(plain_connections) / rounds, all_ok ? 1 : 0);
    curl_global_cleanup();
    return all_ok ? 0 : 1;
}
