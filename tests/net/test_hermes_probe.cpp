/*
 * Runs hermes_probe against small HTTP servers on the loopback interface and checks both the
 * status it returns and what reached the server. A test that needs a server builds its own, so
 * recorded requests and connection counts start afresh, and it registers the answer for the status
 * path before it probes. Failures of different kinds, such as a bad address, an error status or a
 * time-out, must all come back as a status that is not up. Tests named with a _data twin run once
 * for each row of that twin.
 */
#include "net/hermes_probe.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"

#include <QtTest>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using quillmere::hermes_probe;
using quillmere::HermesStatus;
using quillmere::testing::LoopbackHttpServer;

namespace {

// Generous enough never to run out on a slow machine; the time-out test sets its own.
constexpr auto ANSWER_TIME = 5s;
// The count is not zero, so a status read from this body cannot be mistaken for the zero sessions
// of a down one.
const std::string TWO_SESSIONS = R"({"active_sessions":2})";

// QCOMPARE prints both QString values when they differ, which makes a wrong method or path
// readable in the test log.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

class TestHermesProbe : public QObject {
    Q_OBJECT

  private slots:
    void empty_address_is_down() {
        const HermesStatus status = hermes_probe("", ANSWER_TIME);

        QVERIFY(!status.up);
        QCOMPARE(status.active_sessions, 0LL);
    }

    void asks_status_under_the_address_without_trailing_slashes_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("path");
        QTest::newRow("bare") << ""
                              << "/api/status";
        QTest::newRow("one slash") << "/"
                                   << "/api/status";
        QTest::newRow("two slashes") << "//"
                                     << "/api/status";
        QTest::newRow("with a path") << "/hermes"
                                     << "/hermes/api/status";
        // Only the slashes at the end go and the path stays: "/hermes//" becomes "/hermes" before
        // "/api/status" is added.
        QTest::newRow("path with slashes") << "/hermes//"
                                           << "/hermes/api/status";
    }

    void asks_status_under_the_address_without_trailing_slashes() {
        QFETCH(QString, suffix);
        QFETCH(QString, path);
        LoopbackHttpServer server;
        // Both paths get a good answer, so a probe that asks the wrong one still comes back up and
        // is caught by the comparison of the request target.
        server.answer("/api/status", {200, TWO_SESSIONS});
        server.answer("/hermes/api/status", {200, TWO_SESSIONS});

        const HermesStatus status =
            hermes_probe(server.base_url() + suffix.toStdString(), ANSWER_TIME);

        QVERIFY(status.up);
        QCOMPARE(status.active_sessions, 2LL);
        const auto requests = server.requests();
        // QCOMPARE leaves the test when it fails, so requests[0] is read only when there is
        // exactly one request.
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(text(requests[0].method), QString("GET"));
        QCOMPARE(text(requests[0].target), path);
    }

    void refuses_addresses_without_a_web_scheme_data() {
        QTest::addColumn<QString>("address");
        // %1 becomes the server's port. libcurl by itself would take an address without a scheme
        // as HTTP, so such a row could reach the server and come back up unless the probe refuses
        // it first.
        QTest::newRow("no scheme, IP and port") << "127.0.0.1:%1";
        QTest::newRow("no scheme, host name and port") << "localhost:%1";
        QTest::newRow("scheme-relative") << "//127.0.0.1:%1";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1";
        QTest::newRow("dict") << "dict://127.0.0.1:%1";
        QTest::newRow("gopher") << "gopher://127.0.0.1:%1";
        QTest::newRow("telnet") << "telnet://127.0.0.1:%1";
        QTest::newRow("file") << "file:///etc/hostname";
    }

    void refuses_addresses_without_a_web_scheme() {
        QFETCH(QString, address);
        LoopbackHttpServer server;
        server.answer("/api/status", {200, TWO_SESSIONS});

        const HermesStatus status =
            hermes_probe(address.arg(server.port()).toStdString(), ANSWER_TIME);

        QVERIFY(!status.up);
        QCOMPARE(status.active_sessions, 0LL);
        // Being down is not enough here: an FTP or telnet attempt could connect and then fail. No
        // connection at all shows that the address was refused before any traffic.
        QCOMPARE(server.settled_connection_count(), 0);
    }

    void reads_the_answer_data() {
        QTest::addColumn<int>("http_status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("up");
        QTest::addColumn<qlonglong>("sessions");
        // What the body says is read_status_body's table; here only what the answer's status does.
        QTest::newRow("two sessions") << 200 << QByteArray(TWO_SESSIONS.c_str()) << true << 2LL;
        // The body still says two sessions, so only the HTTP status can make this row down, and
        // the count must be 0 rather than 2.
        QTest::newRow("unavailable") << 503 << QByteArray(TWO_SESSIONS.c_str()) << false << 0LL;
        QTest::newRow("not found") << 404 << QByteArray(TWO_SESSIONS.c_str()) << false << 0LL;
    }

    void reads_the_answer() {
        QFETCH(int, http_status);
        QFETCH(QByteArray, body);
        QFETCH(bool, up);
        QFETCH(qlonglong, sessions);
        LoopbackHttpServer server;
        server.answer("/api/status", {http_status, body.toStdString()});

        const HermesStatus status = hermes_probe(server.base_url(), ANSWER_TIME);

        QCOMPARE(status.up, up);
        QCOMPARE(static_cast<qlonglong>(status.active_sessions), sessions);
    }

    void sends_no_credentials_and_no_headers_of_its_own() {
        LoopbackHttpServer server;
        server.answer("/api/status", {200, TWO_SESSIONS});

        // The probe has to succeed first, so that the headers checked below belong to a request
        // that was answered.
        QVERIFY(hermes_probe(server.base_url(), ANSWER_TIME).up);

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1u);
        // Names are matched in lower case, which relies on the server recording them so. An
        // Authorization, Cookie or User-Agent header would fail the check.
        for (const auto& [name, value] : requests[0].headers) {
            // Only what libcurl adds by itself: the host and its catch-all Accept.
            QVERIFY2(name == "host" || (name == "accept" && value == "*/*"),
                     (name + ": ").append(value).c_str());
        }
    }

    void time_out_is_down() {
        LoopbackHttpServer server;
        // The answer itself is good but held back for 10 s, far beyond the 200 ms the probe is
        // given, so only the time limit can make it down.
        server.answer("/api/status", {200, TWO_SESSIONS, 10s});

        const HermesStatus status = hermes_probe(server.base_url(), 200ms);

        QVERIFY(!status.up);
        QCOMPARE(status.active_sessions, 0LL);
        // One recorded request shows that the probe did reach the server and did not try again
        // after the time-out.
        QCOMPARE(server.requests().size(), 1u);
    }

    void nothing_listening_is_down() {
        const HermesStatus status = hermes_probe(
            "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()), ANSWER_TIME);

        QVERIFY(!status.up);
        QCOMPARE(status.active_sessions, 0LL);
    }

    void redirect_is_not_followed() {
        LoopbackHttpServer elsewhere;
        // The target would answer with two sessions, so a probe that followed the redirect would
        // come back up and leave a connection here.
        elsewhere.answer("/api/status", {200, TWO_SESSIONS});
        LoopbackHttpServer server;
        server.answer("/api/status",
                      {302, "", 0ms, {{"Location", elsewhere.base_url() + "/api/status"}}});

        const HermesStatus status = hermes_probe(server.base_url(), ANSWER_TIME);

        QVERIFY(!status.up);
        QCOMPARE(elsewhere.settled_connection_count(), 0);
    }

    void service_client_probes_with_the_shipped_settings() {
        LoopbackHttpServer server;
        server.answer("/api/status", {200, TWO_SESSIONS});

        // No time limit is passed, so the client's own applies. The added slash checks that this
        // route trims the address too.
        const HermesStatus status =
            quillmere::NetworkServiceClient().hermes_probe(server.base_url() + "/");

        QVERIFY(status.up);
        QCOMPARE(status.active_sessions, 2LL);
    }
};

// This main creates no application object, so the probe has to work without a Qt event loop.
QTEST_APPLESS_MAIN(TestHermesProbe)
#include "test_hermes_probe.moc"
