#include "net/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace quillmere::testing {
namespace {

// How long settled_connection_count waits for its marker to be accepted before it throws.
constexpr auto SETTLE_LIMIT = std::chrono::seconds(10);

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("loopback server: ") + what);
    }
}

// Port 0 makes bind pick a free port, which local_port then reads back.
sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::uint16_t local_port(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    require(getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0,
            "getsockname failed");
    return ntohs(address.sin_port);
}

std::string lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Expects the head without its closing blank line. For "GET /a?b HTTP/1.1" the spaces are at 3 and
// 8, so the target is the 8 - 3 - 1 = 4 characters "/a?b". Header lines split at their first
// colon, so a value may contain more of them, and lines without one are skipped.
ReceivedRequest parse_head(const std::string& head, int connection) {
    ReceivedRequest request;
    request.connection = connection;
    std::size_t line_start = 0;
    bool first = true;
    while (line_start <= head.size()) {
        auto line_end = head.find("\r\n", line_start);
        if (line_end == std::string::npos) {
            line_end = head.size();
        }
        const std::string line = head.substr(line_start, line_end - line_start);
        if (first) {
            const auto space = line.find(' ');
            const auto second_space = line.find(' ', space + 1);
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, second_space - space - 1);
            first = false;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            request.headers.emplace_back(lower(line.substr(0, colon)),
                                         trimmed(line.substr(colon + 1)));
        }
        line_start = line_end + 2;
    }
    return request;
}

// The head and the body up to where the filler or the cut begins.
std::string response_text(const CannedReply& reply) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
                       (reply.status == 200 ? " OK" : " Canned") + "\r\n";
    // The length promises the whole body and filler even when the reply is cut: a body of 10 with
    // 90 filler bytes, cut after 4, announces 100 and sends 4. Without a length, the client can
    // find the end of the body only by the connection closing.
    text +=
        reply.send_length
            ? "Content-Length: " + std::to_string(reply.body.size() + reply.filler_bytes) + "\r\n"
            : std::string("Connection: close\r\n");
    for (const auto& [name, value] : reply.headers) {
        text.append(name).append(": ").append(value).append("\r\n");
    }
    return text + "\r\n" + reply.body.substr(0, reply.cut_after.value_or(std::string::npos));
}

// The filler bytes that go out before the cut.
std::size_t filler_to_send(const CannedReply& reply) {
    if (!reply.cut_after) {
        return reply.filler_bytes;
    }
    // The cut counts from the start of the body. With a body of 10, a cut after 25 and 100 filler
    // bytes, 15 go out; a cut inside the body sends none. The comparison keeps the unsigned
    // subtraction from wrapping round.
    const std::size_t room = *reply.cut_after > reply.body.size()
                                 ? *reply.cut_after - reply.body.size()
                                 : std::size_t{0};
    return std::min(room, reply.filler_bytes);
}

SSL_CTX* new_tls_context(const ServerIdentity& identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    require(context != nullptr, "no TLS context");
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    BIO* certificate_pem = BIO_new_mem_buf(identity.certificate_pem.data(),
                                           static_cast<int>(identity.certificate_pem.size()));
    X509* certificate = PEM_read_bio_X509(certificate_pem, nullptr, nullptr, nullptr);
    BIO_free(certificate_pem);
    BIO* key_pem = BIO_new_mem_buf(identity.private_key_pem.data(),
                                   static_cast<int>(identity.private_key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_pem, nullptr, nullptr, nullptr);
    BIO_free(key_pem);
    // The null checks come first, so a PEM text that did not parse is never passed on. The context
    // takes its own references, which is why both objects are freed below in either case.
    const bool loaded = certificate != nullptr && key != nullptr &&
                        SSL_CTX_use_certificate(context, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!loaded) {
        SSL_CTX_free(context);
    }
    require(loaded, "certificate or key not loaded");
    return context;
}

}  // namespace

// Names were lowercased on parsing, so `lower_name` must be lower case to match. If a header is
// repeated, the first one wins.
std::optional<std::string> ReceivedRequest::header(const std::string& lower_name) const {
    for (const auto& [name, value] : headers) {
        if (name == lower_name) {
            return value;
        }
    }
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer() {
    start();
}

LoopbackHttpServer::LoopbackHttpServer(const ServerIdentity& identity)
    : tls_(new_tls_context(identity)) {
    start();
}

// The port is known and the socket is listening before the accept thread starts, so clients can
// connect as soon as the constructor returns; early ones wait in the kernel's queue.
void LoopbackHttpServer::start() {
    // A client that hangs up mid-answer must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    require(listener_ >= 0, "no socket");
    const sockaddr_in address = loopback_address(0);
    require(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
            "bind failed");
    require(listen(listener_, 64) == 0, "listen failed");
    port_ = local_port(listener_);
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters. The flag goes up before the listener is shut down, so the accept loop sees it
// when accept fails. Once that thread is joined no worker can be added, so workers_ is read
// without the lock. The TLS context goes last, after the workers that use it.
LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    {
        // The lock must be released before the joins, because a worker needs it to remove its
        // socket. Taking it after raising the flag also means a waiter that saw the flag down is
        // already asleep when notify_all comes.
        std::lock_guard lock(mutex_);
        for (const int socket : open_sockets_) {
            shutdown(socket, SHUT_RDWR);
        }
    }
    changed_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
    SSL_CTX_free(tls_);
}

// Replaces any earlier reply for the path, which must not include a query. A reply already being
// sent is a copy and does not change.
void LoopbackHttpServer::answer(const std::string& path, CannedReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

std::string LoopbackHttpServer::base_url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackHttpServer::settled_connection_count() {
    // The kernel hands out waiting connections in arrival order, so once this marker connection
    // is accepted, so is every connection that came before it. Ports come round again over a
    // long run, so the marker is looked for only among the connections accepted since it was
    // made, and markers are counted, not remembered by port.
    std::size_t first_new = 0;
    {
        std::lock_guard lock(mutex_);
        first_new = peer_ports_.size();
    }
    const int marker = socket(AF_INET, SOCK_STREAM, 0);
    require(marker >= 0, "no socket");
    const sockaddr_in address = loopback_address(port_);
    const bool connected =
        connect(marker, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const std::uint16_t marker_port = connected ? local_port(marker) : 0;
    std::unique_lock lock(mutex_);
    // The accept loop records ports under this same mutex, so no arrival can slip between the test
    // and the wait.
    const bool seen = connected && changed_.wait_for(lock, SETTLE_LIMIT, [&] {
        return std::find(peer_ports_.begin() + static_cast<std::ptrdiff_t>(first_new),
                         peer_ports_.end(), marker_port) != peer_ports_.end();
    });
    if (seen) {
        ++markers_accepted_;
    }
    // With three client connections and one earlier marker, the list now holds five ports and two
    // are markers, which gives 3.
    const auto count = static_cast<int>(peer_ports_.size()) - markers_accepted_;
    lock.unlock();
    // Reset rather than closed: a marker's port need not wait out a TIME_WAIT.
    const linger reset{1, 0};
    setsockopt(marker, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(marker);
    // Checked only after the marker socket is closed, so a timeout does not leak it.
    require(seen, "marker connection never accepted");
    return count;
}

// The port was free a moment ago but is not reserved; nothing listens on it when this returns.
std::uint16_t LoopbackHttpServer::unused_port() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    require(probe >= 0, "no socket");
    const sockaddr_in address = loopback_address(0);
    require(bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
            "bind failed");
    const std::uint16_t port = local_port(probe);
    close(probe);
    return port;
}

void LoopbackHttpServer::accept_loop() {
    while (!stopping_) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int socket = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &length);
        if (socket < 0) {
            // An interrupted accept is tried again; any other failure ends the loop, including the
            // one the destructor causes.
            if (stopping_ || errno != EINTR) {
                return;
            }
            continue;
        }
        // Held until the worker is recorded, so its socket is in open_sockets_ before serve can
        // try to erase it.
        std::lock_guard lock(mutex_);
        // Markers from settled_connection_count take numbers too, so the numbers seen in requests
        // can have gaps.
        const int connection = static_cast<int>(peer_ports_.size());
        peer_ports_.push_back(ntohs(peer.sin_port));
        open_sockets_.push_back(socket);
        workers_.emplace_back([this, socket, connection] { serve(socket, connection); });
        changed_.notify_all();
    }
}

// Returns true when the full delay has passed and false when the server began to stop. Other
// notifications on changed_ do not end the wait, since the predicate looks only at the flag.
bool LoopbackHttpServer::wait_before_answering(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        return true;
    }
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

void LoopbackHttpServer::wait_until_stopping() {
    std::unique_lock lock(mutex_);
    // In slices: the destructor raises the flag without holding the lock.
    while (!stopping_) {
        changed_.wait_for(lock, std::chrono::milliseconds(100),
                          [this] { return stopping_.load(); });
    }
}

void LoopbackHttpServer::serve(int socket, int connection) {
    // The client's TCP connection succeeds, but nothing is read or sent on it until shutdown. The
    // flag is read once per connection, so changing it affects only workers that have yet to reach
    // this point.
    if (holding_handshakes_) {
        wait_until_stopping();
        std::lock_guard lock(mutex_);
        open_sockets_.erase(std::find(open_sockets_.begin(), open_sockets_.end(), socket));
        close(socket);
        return;
    }
    SSL* tls = nullptr;
    const auto read_some = [&](char* buffer, int size) -> int {
        return tls ? SSL_read(tls, buffer, size)
                   : static_cast<int>(recv(socket, buffer, static_cast<std::size_t>(size), 0));
    };
    // One call may write less than asked, so it loops until all is out. Chunks of at most 65536
    // bytes keep the size within an int, and bytes_sent_ counts bytes before encryption, head
    // included.
    const auto write_all = [&](const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - sent, 1 << 16));
            const int written =
                tls ? SSL_write(tls, data.data() + sent, chunk)
                    : static_cast<int>(send(socket, data.data() + sent,
                                            static_cast<std::size_t>(chunk), MSG_NOSIGNAL));
            if (written <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(written);
            bytes_sent_ += static_cast<std::size_t>(written);
        }
        return true;
    };
    // False once the connection is to end: a write failed, or the reply closes it.
    const auto send_reply = [&](const CannedReply& reply) {
        const std::string text = response_text(reply);
        // The head is trickled as well as the body. There is no wait before the first byte, so 50
        // bytes at 10 ms take at least 490 ms. Filler is not slowed down.
        if (reply.byte_interval.count() > 0) {
            for (std::size_t at = 0; at < text.size(); ++at) {
                if ((at > 0 && !wait_before_answering(reply.byte_interval)) ||
                    !write_all(text.substr(at, 1))) {
                    return false;
                }
            }
        } else if (!write_all(text)) {
            return false;
        }
        const std::string filler(std::size_t{1} << 16, ' ');
        // Filler goes out in blocks, so a large amount is never held in memory at once: 150000
        // bytes leave as 65536, 65536 and 18928.
        for (std::size_t left = filler_to_send(reply); left > 0;) {
            const std::size_t chunk = std::min(left, filler.size());
            if (!write_all(filler.substr(0, chunk))) {
                return false;
            }
            left -= chunk;
        }
        // The connection can be reused only if the client can tell where the body ended. A reply
        // with cut_after set closes it even if the cut lies past the end.
        return reply.send_length && !reply.cut_after;
    };
    // A lambda, so that each early return still reaches the cleanup below.
    const auto run = [&] {
        if (tls_) {
            tls = SSL_new(tls_);
            if (!tls || SSL_set_fd(tls, socket) != 1 || SSL_accept(tls) != 1) {
                return;
            }
        }
        std::string buffer;
        while (!stopping_) {
            std::size_t head_end = 0;
            // The whole buffer is searched after each read, because the blank line may be split
            // across two reads.
            while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
                char chunk[4096];
                const int got = read_some(chunk, sizeof chunk);
                if (got <= 0) {
                    return;
                }
                buffer.append(chunk, static_cast<std::size_t>(got));
            }
            ReceivedRequest request = parse_head(buffer.substr(0, head_end), connection);
            // Bytes after the head stay for the next pass, so requests sent back to back are
            // answered in turn. Requests are taken to have no body.
            buffer.erase(0, head_end + 4);
            // The query is dropped for the lookup only: "/a?x=1" finds the reply for "/a", while
            // the recorded target stays complete.
            const std::string path = request.target.substr(0, request.target.find('?'));
            CannedReply reply(404, "not found");
            {
                // The request is recorded before anything is sent, so a client that has its answer
                // will find it in requests(). Copying the reply lets the lock go before the slow
                // part.
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(request));
                if (const auto found = replies_.find(path); found != replies_.end()) {
                    reply = found->second;
                }
            }
            changed_.notify_all();
            if (!wait_before_answering(reply.delay) || !send_reply(reply)) {
                return;
            }
        }
    };
    run();
    if (tls && SSL_is_init_finished(tls)) {
        // A body that ends with the connection must end with a clean TLS close as well.
        SSL_shutdown(tls);
    }
    // Does nothing for a null pointer, and leaves the descriptor open because SSL_set_fd does not
    // hand over ownership.
    SSL_free(tls);
    // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
    // number that has since been reused.
    std::lock_guard lock(mutex_);
    open_sockets_.erase(std::find(open_sockets_.begin(), open_sockets_.end(), socket));
    close(socket);
}

}  // namespace quillmere::testing
