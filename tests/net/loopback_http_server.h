#pragma once

#include "net/local_certificate_authority.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using SSL_CTX = struct ssl_ctx_st;

namespace quillmere::testing {

// What the server sends for one path.
struct CannedReply {
    CannedReply(int status = 200, std::string body = {},
                std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                std::vector<std::pair<std::string, std::string>> headers = {},
                bool send_length = true)
        : status(status),
          body(std::move(body)),
          delay(delay),
          headers(std::move(headers)),
          send_length(send_length) {}

    int status;
    std::string body;
    // Held back this long before answering, to run a client into its time-out.
    std::chrono::milliseconds delay;
    std::vector<std::pair<std::string, std::string>> headers;
    // Without a length the body ends where the server closes the connection.
    bool send_length;
    // This many spaces follow the body (announced in the length, sent in chunks, never held in
    // memory whole), to serve bodies of any size.
    std::size_t filler_bytes = 0;
    // The answer goes out one byte per interval when set, to trickle it.
    std::chrono::milliseconds byte_interval{0};
    // The connection is closed after this many bytes of the body, although the length announced
    // them all.
    std::optional<std::size_t> cut_after;
};

// One request as the server read it; header names in lower case.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    int connection = 0;

    std::optional<std::string> header(const std::string& lower_name) const;
};

// An HTTP/1.1 server on 127.0.0.1 with a port of its own, plain or over TLS, that answers with
// canned replies per path (404 for the rest) and records every request and connection. Each
// connection gets its own thread, so a held-back answer stalls no other client.
class LoopbackHttpServer {
  public:
    // Plain HTTP.
    LoopbackHttpServer();
    // HTTPS with this certificate and key.
    explicit LoopbackHttpServer(const ServerIdentity& identity);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void answer(const std::string& path, CannedReply reply);

    std::uint16_t port() const { return port_; }
    // Such as "https://127.0.0.1:40123".
    std::string base_url() const;

    std::vector<ReceivedRequest> requests() const;

    // From now on connections are accepted and then left without a word, so a TLS handshake
    // stalls at the client's first message.
    void hold_handshakes() { holding_handshakes_ = true; }

    // Bytes written to all clients so far, heads included.
    std::size_t bytes_sent() const { return bytes_sent_; }

    // Connections the server has accepted, counted only once every connection that reached the
    // listening socket before this call has been accepted; so a client that returned before
    // this call is fully counted.
    int settled_connection_count();

    // A port on 127.0.0.1 with nothing listening on it.
    static std::uint16_t unused_port();

  private:
    void start();
    void accept_loop();
    void serve(int socket, int connection);
    bool wait_before_answering(std::chrono::milliseconds delay);
    void wait_until_stopping();

    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> holding_handshakes_{false};
    std::atomic<std::size_t> bytes_sent_{0};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, CannedReply> replies_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::uint16_t> peer_ports_;
    int markers_accepted_ = 0;
    std::vector<int> open_sockets_;
    std::vector<std::thread> workers_;
};

}  // namespace quillmere::testing
