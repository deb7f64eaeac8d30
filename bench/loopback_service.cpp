// A stand-in for the DeepSeek API on 127.0.0.1 over HTTPS, for the configured-start benchmark:
// a throw-away CA signs its certificate, whose PEM goes to CA_FILE. Prints the base address on
// its first line and serves until its standard input closes.
//
// Usage: bench_loopback_service CA_FILE

#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace quillmere::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CA_FILE\n", argv[0]);
        return 2;
    }
    const LocalCertificateAuthority authority("Quillmere bench CA");
    std::ofstream(argv[1]) << authority.certificate_pem();
    LoopbackHttpServer server(authority.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
    server.answer("/v1/models", CannedReply(200, R"({"object":"list","data":[]})"));
    server.answer("/user/balance",
                  CannedReply(200, R"({"is_available":true,"balance_infos":[)"
                                   R"({"currency":"USD","total_balance":"12.50"}]})"));
    std::cout << server.base_url() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
