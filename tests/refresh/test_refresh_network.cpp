/*
 * Runs a whole window against HTTP servers on the loopback interface, so that the service client,
 * the refresh workers and the UI timers meet real connections. initTestCase issues one server
 * identity and writes the matching CA file; each test then starts its servers, sets their answers
 * and only afterwards calls NetworkWindow::start. The first test follows a refresh from the
 * requests to the labels, the second checks that the event loop turns while a reply is
 * outstanding.
 */
#include "app/quillmere.h"
#include "dashboard/stat_box_rows.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"
#include "refresh/refresh_test_settings.h"
#include "refresh/refresh_workers.h"
#include "settings/settings_store.h"
#include "support/double_seams.h"
#include "support/fake_ui_timers.h"
#include "support/memory_credential_store.h"
#include "support/recording_message_boxes.h"
#include "support/window_probe.h"
#include "ui/qt_ui_timers.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <memory>

using namespace quillmere;
using namespace quillmere::testing;
using namespace std::chrono_literals;

namespace {

const std::string TOKEN = "sk-net-4f2a";

// A configured window whose service client is the real one, pointed at a loopback HTTPS server
// that trusts only a CA made for this run.
class NetworkWindow {
  public:
    NetworkWindow(const std::string& ca_file, const std::string& base_url,
                  std::shared_ptr<UiTimers> timers)
        : service_(
              std::make_shared<NetworkServiceClient>(DeepSeekEndpoint{base_url, 30s, ca_file})),
          timers_(std::move(timers)) {}

    // The transfers are aborted before the members go: a RefreshWorkers waits for its jobs when
    // destroyed, so a job stuck in an unanswered call would hold up the end of the test.
    ~NetworkWindow() {
        window_.reset();
        service_->abort_transfers();
    }

    Quillmere& start(const std::string& hermes_url) {
        // The temporary stream closes at the end of the statement, so the settings are written out
        // before the store and the window exist.
        std::ofstream(std::filesystem::path(dir_.path().toStdString()) / SETTINGS_FILE)
            << configured_settings({{"token", TOKEN}, {"hermes_url", hermes_url}}).dump();
        window_ = std::make_unique<Quillmere>(
            double_seams(timers_, boxes, service_,
                         std::make_shared<SettingsStore>(dir_.path().toStdString(),
                                                         std::make_shared<MemoryCredentialStore>()),
                         workers));
        window_->show();
        return *window_;
    }

    std::shared_ptr<RecordingMessageBoxes> boxes = std::make_shared<RecordingMessageBoxes>();
    std::shared_ptr<RefreshWorkers> workers = std::make_shared<RefreshWorkers>();

  private:
    QTemporaryDir dir_;
    std::shared_ptr<NetworkServiceClient> service_;
    std::shared_ptr<UiTimers> timers_;
    std::unique_ptr<Quillmere> window_;
};

}  // namespace

class TestRefreshNetwork : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string ca_file_;
    ServerIdentity identity_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const LocalCertificateAuthority ca("Quillmere refresh test CA");
        // Both names are in the certificate, so host checking passes whether a base URL says
        // localhost or 127.0.0.1.
        identity_ = ca.issue_server_identity("DNS:localhost,IP:127.0.0.1");
        ca_file_ = dir_.filePath("ca.pem").toStdString();
        std::ofstream(ca_file_) << ca.certificate_pem();
    }

    void configured_window_shows_the_served_balance() {
        LoopbackHttpServer api(identity_);
        api.answer("/v1/models", {200, R"({"object":"list","data":[]})"});
        api.answer("/user/balance",
                   {200, R"({"balance_infos":[{"currency":"USD","total_balance":"33.75"}]})"});
        LoopbackHttpServer hermes;
        hermes.answer("/api/status", {200, R"({"active_sessions":2})"});
        auto timers = std::make_shared<FakeUiTimers>();
        NetworkWindow net(ca_file_, api.base_url(), timers);

        // Even with the extra slash the probe must arrive as /api/status, not //api/status.
        Quillmere& window = net.start(hermes.base_url() + "/");
        QVERIFY(net.workers->join_all_for(20s));
        // Workers finish in real time, but the fake clock moves only here; the labels are checked
        // after this step.
        timers->advance(100);

        QCOMPARE(stat_value(window, LIVE_BALANCE)->text(), QStringLiteral("$33.75"));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Active"));
        QVERIFY(net.boxes->boxes.empty());
        QCOMPARE(WindowProbe(window)._hermes_sessions(), 2LL);

        const auto calls = api.requests();
        QCOMPARE(calls.size(), std::size_t{2});
        QCOMPARE(calls[0].target, std::string("/v1/models"));
        QCOMPARE(calls[1].target, std::string("/user/balance"));
        // The same connection for both calls means that the second needs no new TLS handshake.
        QCOMPARE(calls[0].connection, calls[1].connection);
        QCOMPARE(api.settled_connection_count(), 1);
        QCOMPARE(calls[1].header("authorization").value_or(""), "Bearer " + TOKEN);

        const auto probes = hermes.requests();
        QCOMPARE(probes.size(), std::size_t{1});
        QCOMPARE(probes[0].target, std::string("/api/status"));
        // The token is meant for the balance service alone, so no header of the Hermes probe may
        // carry it, under whatever name.
        QVERIFY(!probes[0].header("authorization"));
        for (const auto& [name, value] : probes[0].headers) {
            QVERIFY2(value.find(TOKEN) == std::string::npos, name.c_str());
        }
    }

    void ui_keeps_running_while_the_server_stalls() {
        LoopbackHttpServer api(identity_);
        // Far longer than this test runs; the end of the test aborts the call.
        api.answer("/v1/models", {200, "{}", 10min});
        auto timers = std::make_shared<QtUiTimers>();
        NetworkWindow net(ca_file_, api.base_url(), timers);
        Quillmere& window = net.start("");
        // Waits for the request to arrive, so that the ticks below are counted during the stall
        // and not before it.
        QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), std::size_t{1}, 20000);

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        // A changed poll timer shows that the window's own polling went round too, not just the
        // ticker: 20 ticks at 10 ms leave it about 200 ms.
        const auto drain_before = WindowProbe(window)._poll_after();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 20000);
        ticker.stop();

        QVERIFY(WindowProbe(window)._poll_after() != drain_before);
        QVERIFY(WindowProbe(window).refreshing());
        // With no time to wait this must fail: the worker is still in its call, so the ticks
        // really were counted during a stall.
        QVERIFY(!net.workers->join_all_for(0ms));
    }
};

QTEST_MAIN(TestRefreshNetwork)
#include "test_refresh_network.moc"
