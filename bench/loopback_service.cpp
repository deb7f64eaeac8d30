// A stand-in for the DeepSeek API on 127.0.0.1 over HTTPS, for the configured-start benchmark:
// a throw-away CA signs its certificate, whose PEM goes to CA_FILE. Prints the base address on
// its first line and serves until its standard input closes. The balance is 12.50 at the base
// address, and 20.00 and 7.50 below "/at60" and "/at85" (60 % and 85 % of the 50.00 bought in
// the benchmark's settings), and 40.00 below "/topup" (the screenshot of a top-up noticed).
//
// Usage: bench_loopback_service CA_FILE

#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    using namespace quillmere::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CA_FILE\n", argv[0]);
        return 2;
    }
    const LocalCertificateAuthority authority("Quillmere bench CA");
    std::ofstream(argv[1]) << authority.certificate_pem();
    LoopbackHttpServer server(authority.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
    for (const auto& [prefix, balance] : {std::pair<std::string, std::string>{"", "12.50"},
                                          {"/at60", "20.00"},
                                          {"/at85", "7.50"},
                                          {"/topup", "40.00"}}) {
        server.answer(prefix + "/v1/models", CannedReply(200, R"({"object":"list","data":[]})"));
        server.answer(prefix + "/user/balance",
                      CannedReply(200, R"({"is_available":true,"balance_infos":[)"
                                       R"({"currency":"USD","total_balance":")" +
                                           balance + R"("}]})"));
    }
    std::cout << server.base_url() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
