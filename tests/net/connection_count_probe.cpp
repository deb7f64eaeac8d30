// Run inside a network namespace of its own (`unshare -n`): brings the loopback interface up,
// narrows the namespace's client ports to a few dozen so that they come round again within a
// short run, then counts one plain connection at a time against the loopback server. Prints how
// many rounds saw other than exactly one new connection; exits 2 when the namespace cannot be set
// up.

#include "net/loopback_http_server.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

bool loopback_up() {
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    if (control < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(control, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP;
        up = ioctl(control, SIOCSIFFLAGS, &request) == 0;
    }
    close(control);
    return up;
}

bool narrow_client_ports() {
    std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range << "40000 40040\n";
    range.flush();
    return static_cast<bool>(range);
}

bool connect_once(std::uint16_t port) {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        client >= 0 &&
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (client >= 0) {
        // Reset rather than closed, so that no port waits out a TIME_WAIT.
        const linger reset{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(client);
    }
    return connected;
}

}  // namespace

int main(int argc, char** argv) {
    if (!loopback_up() || !narrow_client_ports()) {
        std::fprintf(stderr, "no network namespace of our own to narrow the ports in\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    quillmere::testing::LoopbackHttpServer server;
    int miscounted = 0;
    for (int round = 0; round < rounds; ++round) {
        const int before = server.settled_connection_count();
        if (!connect_once(server.port())) {
            std::fprintf(stderr, "connection %d failed\n", round);
            return 1;
        }
        if (server.settled_connection_count() - before != 1) {
            ++miscounted;
        }
    }
    std::printf("miscounted=%d rounds=%d\n", miscounted, rounds);
    return 0;
}
