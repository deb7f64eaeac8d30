/*
 * Runs fetch_balance over TLS against servers on the loopback address and checks both what the
 * caller gets back and what the servers saw. Certificates are issued once, before the tests, and
 * the trusted CA is written to a temporary file that each endpoint names. Except where nothing is
 * to listen, a test starts its own server, sets canned replies for /v1/models (the check of the
 * token) and /user/balance (the balance itself), makes the call and compares the result with the
 * requests or connections recorded.
 */
#include "net/deepseek_api.h"
#include "net/hermes_probe.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"

#include <QtTest>

#include <chrono>
#include <fstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using quillmere::BalanceResult;
using quillmere::DeepSeekEndpoint;
using quillmere::fetch_balance;
using quillmere::testing::LocalCertificateAuthority;
using quillmere::testing::LoopbackHttpServer;
using quillmere::testing::ServerIdentity;

namespace {

// Expected whenever no usable HTTP answer was had: time-out, stop, refused connection, rejected
// certificate, and also a token that cannot be put in a header.
const QString NETWORK_ERROR = "Network error - check your internet connection";
// The total is a JSON text here, so a result of 12.5 also shows that it was converted to a number.
const std::string USD_12_50 =
    R"({"is_available":true,"balance_infos":[{"currency":"USD","total_balance":"12.50"}]})";

constexpr std::chrono::milliseconds ANSWER_TIME = 5s;

// Both paths need a reply, since the server answers 404 for a path it was not told about.
void answer_valid_token(LoopbackHttpServer& server) {
    server.answer("/v1/models", {200, R"({"object":"list","data":[]})"});
    server.answer("/user/balance", {200, USD_12_50});
}

// As a QString the value is printed by QCOMPARE when a comparison fails.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Keeps a header that was not sent apart from one sent with an empty value.
QString header_text(const std::optional<std::string>& value) {
    return value ? text(*value) : QString("<absent>");
}

}  // namespace

// The members are filled once by initTestCase and only read afterwards, so the tests do not affect
// each other through them.
class TestDeepSeekApi : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The path of the PEM file and not its text; the file lives in dir_ and goes away with it.
    std::string trusted_ca_file_;
    ServerIdentity trusted_;
    // Carries the right names but is signed by a CA that is not in the trusted file.
    ServerIdentity from_stranger_;
    // Signed by the trusted CA but issued for another host, so only the check of the name can
    // reject it.
    ServerIdentity wrong_name_;

    // Generous enough never to run out on a slow machine; time-out tests set their own.
    DeepSeekEndpoint endpoint_for(const LoopbackHttpServer& server,
                                  std::chrono::milliseconds timeout = ANSWER_TIME) const {
        // The trusted file is the same whatever certificate the server shows, so in the
        // certificate tests the server's identity alone decides the outcome.
        return DeepSeekEndpoint{server.base_url(), timeout, trusted_ca_file_};
    }

  private slots:
    // Qt Test runs this before the first test and runs none of them if it fails.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const LocalCertificateAuthority trusted_ca("Quillmere test CA");
        const LocalCertificateAuthority stranger_ca("Unrelated test CA");
        trusted_ = trusted_ca.issue_server_identity("DNS:localhost,IP:127.0.0.1");
        from_stranger_ = stranger_ca.issue_server_identity("DNS:localhost,IP:127.0.0.1");
        wrong_name_ = trusted_ca.issue_server_identity("DNS:elsewhere.invalid");
        trusted_ca_file_ = dir_.filePath("trusted-ca.pem").toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a client opens it.
        std::ofstream(trusted_ca_file_) << trusted_ca.certificate_pem();
    }

    // First, so that the library set-up itself is raced too.
    void calls_from_several_threads_at_once() {
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);
        // Sized before the threads start and never resized, because each thread keeps a pointer to
        // its element.
        std::vector<BalanceResult> results(4);
        std::vector<std::thread> callers;
        callers.reserve(results.size());
        for (auto& result : results) {
            // Each thread writes only to its own element, so no lock is needed as long as the
            // results are read after the joins.
            callers.emplace_back([&, target = &result] {
                *target = fetch_balance("sk-test", endpoint_for(server));
            });
        }
        // Joined before the comparisons, since a failed QCOMPARE returns from the test and
        // destroying a thread that is still joinable ends the program.
        for (auto& caller : callers) {
            caller.join();
        }

        for (const auto& result : results) {
            QCOMPARE(text(result.message), QString("Valid"));
            QCOMPARE(result.balance, 12.5);
        }
        // Four callers with two requests each.
        QCOMPARE(server.requests().size(), 8u);
    }

    void maps_answers_to_results_data() {
        QTest::addColumn<int>("check_status");
        QTest::addColumn<int>("balance_status");
        QTest::addColumn<QByteArray>("balance_body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("balance_asked");

        // What a balance body says is read_balance_body's table; here only what the answers'
        // statuses do, and one body read through.
        const QByteArray usd = QByteArray::fromStdString(USD_12_50);
        // The balance path would give a good answer in this row too, so 0.0 and a single request
        // show that it was not asked. Status 401 has a message of its own; 500 and 403 are told by
        // number.
        QTest::newRow("token refused")
            << 401 << 200 << usd << false << "Invalid or expired API key" << 0.0 << "USD" << false;
        QTest::newRow("server error")
            << 500 << 200 << usd << false << "API error: HTTP 500" << 0.0 << "USD" << false;
        QTest::newRow("forbidden")
            << 403 << 200 << usd << false << "API error: HTTP 403" << 0.0 << "USD" << false;
        // Once the check has passed, a bad status on the second call leaves the key valid and
        // costs only the balance. The body sent with it is a good one and must still be ignored.
        QTest::newRow("balance not found")
            << 200 << 404 << usd << true << "Key valid (balance fetch failed)" << 0.0 << "USD"
            << true;
        // Even a 401 does not take back the verdict of the check.
        QTest::newRow("balance refused after the check")
            << 200 << 401 << usd << true << "Key valid (balance fetch failed)" << 0.0 << "USD"
            << true;
        QTest::newRow("valid USD") << 200 << 200 << usd << true << "Valid" << 12.5 << "USD" << true;
    }

    void maps_answers_to_results() {
        QFETCH(int, check_status);
        QFETCH(int, balance_status);
        QFETCH(QByteArray, balance_body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(double, balance);
        QFETCH(QString, currency);
        QFETCH(bool, balance_asked);
        LoopbackHttpServer server(trusted_);
        // The check is judged by its status: this error text also goes out with the 200 rows,
        // which must still pass.
        server.answer("/v1/models", {check_status, R"({"error":"whatever"})"});
        server.answer("/user/balance", {balance_status, balance_body.toStdString()});

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server));

        QCOMPARE(result.ok, ok);
        QCOMPARE(text(result.message), message);
        QCOMPARE(result.balance, balance);
        QCOMPARE(text(result.currency), currency);
        const auto requests = server.requests();
        // A wrong count ends the test here, so the indexing below stays in range.
        QCOMPARE(requests.size(), balance_asked ? 2u : 1u);
        QCOMPARE(text(requests[0].target), QString("/v1/models"));
        if (balance_asked) {
            QCOMPARE(text(requests[1].target), QString("/user/balance"));
        }
    }

    // What the body says beyond the balance reaches the caller as it was read.
    void carries_the_parts_and_availability() {
        LoopbackHttpServer server(trusted_);
        server.answer("/v1/models", {200, R"({"object":"list","data":[]})"});
        // A full balance together with is_available false: the message stays "Valid" and the false
        // is handed on beside it.
        server.answer("/user/balance",
                      {200, R"({"is_available":false,"balance_infos":[{"currency":"USD",)"
                            R"("total_balance":"20.00","granted_balance":"2.50",)"
                            R"("topped_up_balance":"17.50"}]})"});

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server));

        QCOMPARE(text(result.message), QString("Valid"));
        QCOMPARE(result.balance, 20.0);
        QVERIFY(result.parts.has_value());
        QCOMPARE(result.parts->paid, 17.5);
        QCOMPARE(result.parts->granted, 2.5);
        // Compared as an optional, so a value that was never set fails as well as a true one.
        QCOMPARE(result.available, std::optional<bool>(false));
    }

    void sends_bearer_token_and_json_accept_on_both_calls() {
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);

        // The blank inside the token must arrive unchanged; it is a printable character, unlike
        // those refused in the header test further down.
        QVERIFY(fetch_balance("sk-4f2a 9", endpoint_for(server)).ok);

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 2u);
        for (const auto& request : requests) {
            QCOMPARE(text(request.method), QString("GET"));
            // Header names are asked for in lower case because the server records them that way.
            QCOMPARE(header_text(request.header("authorization")), QString("Bearer sk-4f2a 9"));
            QCOMPARE(header_text(request.header("accept")), QString("application/json"));
            // header() gives back a single value, so a second accept header would go unnoticed
            // without this count.
            const auto accepts = std::count_if(request.headers.begin(), request.headers.end(),
                                               [](const auto& h) { return h.first == "accept"; });
            QCOMPARE(accepts, 1);
        }
    }

    void both_calls_share_one_connection() {
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);

        QVERIFY(fetch_balance("sk-test", endpoint_for(server)).ok);

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 2u);
        // Each request carries the number of the connection it came in on; equal numbers mean that
        // the second call reused the first one's.
        QCOMPARE(requests[0].connection, requests[1].connection);
        // Rules out a further connection that was opened but carried no request.
        QCOMPARE(server.settled_connection_count(), 1);
    }

    void balance_time_out_is_a_network_error() {
        LoopbackHttpServer server(trusted_);
        server.answer("/v1/models", {200, "{}"});
        // Held back for 10 s while the client below gives up after 300 ms; the check is answered
        // at once, so the time-out falls on the second call.
        server.answer("/user/balance", {200, USD_12_50, 10s});

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server, 300ms));

        // Unlike a bad status on the balance call, which leaves ok true, a time-out there makes
        // the whole result a failure.
        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
        QCOMPARE(result.balance, 0.0);
        QCOMPARE(text(result.currency), QString("USD"));
        // Two requests prove that the check had passed and the balance was asked for.
        QCOMPARE(server.requests().size(), 2u);
    }

    void stop_request_ends_a_stalled_call() {
        LoopbackHttpServer server(trusted_);
        // Held for ten minutes against a time-out of 60 s, so within the test's limit of 10 s only
        // the stop can end the call.
        server.answer("/v1/models", {200, "{}", 10min});
        std::stop_source stop;
        BalanceResult result;
        std::thread caller([&] {
            result = fetch_balance("sk-test", endpoint_for(server, 60s), stop.get_token());
        });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits until the server has read the request, so that the stop meets a call already under
        // way and not one yet to begin. The deadline keeps a client that never connects from
        // hanging the test.
        while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        QCOMPARE(server.requests().size(), 1u);

        // Taken before the stop, so the time measured covers both noticing it and the return of
        // the thread.
        const auto stopped_at = std::chrono::steady_clock::now();
        stop.request_stop();
        // The result is written by the caller's thread and may be read only after this join.
        caller.join();

        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
        // Far from the call's own time-out of a minute.
        QVERIFY(std::chrono::steady_clock::now() - stopped_at < 10s);
    }

    void stopped_calls_send_nothing() {
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);
        std::stop_source stop;
        // Stopped before either call begins; the server has good answers ready, so a failure can
        // only come from the stop.
        stop.request_stop();

        const BalanceResult result =
            fetch_balance("sk-test", endpoint_for(server), stop.get_token());
        const auto probe = quillmere::hermes_probe(server.base_url(), 1500ms, stop.get_token());

        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
        QVERIFY(!probe.up);
        // Connections are counted rather than requests, so even one opened and dropped without a
        // request would show. The count covers both the balance call and the probe.
        QCOMPARE(server.settled_connection_count(), 0);
    }

    void nothing_listening_is_a_network_error() {
        // Put together by hand, since there is no server here to ask for its base_url().
        const std::string base =
            "https://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port());

        const BalanceResult result =
            fetch_balance("sk-test", DeepSeekEndpoint{base, 2s, trusted_ca_file_});

        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
    }

    void untrusted_server_is_never_ok_data() {
        QTest::addColumn<bool>("from_stranger");
        QTest::newRow("certificate from another CA") << true;
        QTest::newRow("certificate for another host name") << false;
    }

    void untrusted_server_is_never_ok() {
        QFETCH(bool, from_stranger);
        // One identity fails on its issuer, the other on its host name; each is right in the other
        // respect, so the two checks are tested apart.
        LoopbackHttpServer server(from_stranger ? from_stranger_ : wrong_name_);
        answer_valid_token(server);

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server));

        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
        // The token travels inside a request, so no request means it was not given away.
        // Connections are not counted, because the handshake needs one before the certificate can
        // be judged.
        QVERIFY(server.requests().empty());
    }

    void token_that_would_break_the_header_sends_nothing_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("line feed") << QByteArray("sk-test\n");
        // A carriage return and line feed end a header line, so what follows them would be read as
        // a header of its own or, after an empty line, as a second request.
        QTest::newRow("injected header") << QByteArray("sk-test\r\nX-Injected: yes");
        QTest::newRow("smuggled request")
            << QByteArray("sk-test\r\n\r\nGET /user/balance HTTP/1.1\r\nHost: x");
        QTest::newRow("carriage return") << QByteArray("sk-\rtest");
        // The length is given because the text would otherwise end at the NUL and the row would
        // test plain "sk-"; the eight bytes are three, the NUL and four more.
        QTest::newRow("NUL") << QByteArray("sk-\0test", 8);
        QTest::newRow("tab") << QByteArray("sk-\ttest");
        // DEL is a control character that lies above the printable range, so a check for bytes
        // below the blank alone would let it through.
        QTest::newRow("DEL") << QByteArray("sk-test\x7f");
    }

    void token_that_would_break_the_header_sends_nothing() {
        QFETCH(QByteArray, token);
        // Built with the size, so that a NUL inside the token survives the conversion.
        const std::string raw(token.constData(), static_cast<std::size_t>(token.size()));
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);

        const BalanceResult result = fetch_balance(raw, endpoint_for(server));
        // The shipped entry points refuse it before touching the network as well.
        const BalanceResult shipped = quillmere::NetworkServiceClient().fetch_balance(raw);

        QVERIFY(!result.ok);
        QCOMPARE(text(result.message), NETWORK_ERROR);
        QVERIFY(!shipped.ok);
        QCOMPARE(text(shipped.message), NETWORK_ERROR);
        // This speaks for the first call, which was pointed at this server; the shipped client was
        // not given its address.
        QCOMPARE(server.settled_connection_count(), 0);
    }

    void redirect_is_not_followed_data() {
        QTest::addColumn<bool>("at_check");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // A redirect is treated like other unexpected statuses: at the check it fails the call, at
        // the balance it leaves the key valid without a balance.
        QTest::newRow("check redirected") << true << false << "API error: HTTP 302";
        QTest::newRow("balance redirected") << false << true << "Key valid (balance fetch failed)";
    }

    void redirect_is_not_followed() {
        QFETCH(bool, at_check);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        // The target has a trusted certificate and good replies, so a client that did follow would
        // get through and be noticed.
        LoopbackHttpServer elsewhere(trusted_);
        answer_valid_token(elsewhere);
        LoopbackHttpServer server(trusted_);
        answer_valid_token(server);
        const std::string path = at_check ? "/v1/models" : "/user/balance";
        // Has to take the place of the good reply set for this path just above, so it must come
        // after it. The other path keeps its good reply.
        server.answer(path, {302, "", 0ms, {{"Location", elsewhere.base_url() + path}}});

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server));

        QCOMPARE(result.ok, ok);
        QCOMPARE(text(result.message), message);
        // Not even a connection may reach the target, which would otherwise be offered the token.
        QCOMPARE(elsewhere.settled_connection_count(), 0);
    }

    void balance_body_size_is_capped_data() {
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("send_length");
        QTest::addColumn<QString>("message");
        // 102400 bytes of padding must still be read and 2097152 must not; the limit lies
        // somewhere between and is not pinned more closely.
        QTest::newRow("large but readable") << 100 * 1024 << true << "Valid";
        QTest::newRow("too large, length announced")
            << 2 * 1024 * 1024 << true << "Key valid (balance fetch failed)";
        // With no length announced the client cannot refuse the body from its headers and has to
        // notice the excess while reading.
        QTest::newRow("too large, no length")
            << 2 * 1024 * 1024 << false << "Key valid (balance fetch failed)";
    }

    void balance_body_size_is_capped() {
        QFETCH(int, padding);
        QFETCH(bool, send_length);
        QFETCH(QString, message);
        LoopbackHttpServer server(trusted_);
        server.answer("/v1/models", {200, "{}"});
        // Complete JSON with a good balance ahead of the padding, so only the size can make the
        // fetch fail.
        const std::string body =
            "{\"balance_infos\":[{\"currency\":\"USD\",\"total_balance\":\"12.50\"}],\"pad\":\"" +
            std::string(static_cast<std::size_t>(padding), 'x') + "\"}";
        server.answer("/user/balance", {200, body, 0ms, {}, send_length});

        const BalanceResult result = fetch_balance("sk-test", endpoint_for(server));

        // Too large a body costs the balance but not the verdict on the key, as with a bad status.
        QVERIFY(result.ok);
        QCOMPARE(text(result.message), message);
    }
};

// No application object is created, so the code under test has to work without a Qt event loop.
QTEST_APPLESS_MAIN(TestDeepSeekApi)
#include "test_deepseek_api.moc"
