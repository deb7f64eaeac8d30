// DeepSeek servers that misbehave: one that trickles a byte a second, one that stalls the TLS
// handshake, ones that close in the middle of a body, and ones that send 100 MiB. The window's
// real client talks to a loopback HTTPS server with a short time-out; every case must end with
// the right result while the window's event loop keeps running, and a huge body must neither be
// kept nor grow the process.

#include "app/quillmere.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"
#include "refresh/refresh_test_settings.h"
#include "refresh/refresh_workers.h"
#include "settings/settings_store.h"
#include "support/double_seams.h"
#include "support/file_text.h"
#include "support/memory_credential_store.h"
#include "support/recording_message_boxes.h"
#include "support/window_probe.h"
#include "ui/qt_ui_timers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

using namespace quillmere;
using namespace quillmere::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto CLIENT_TIMEOUT = 2s;
constexpr std::size_t MIB = std::size_t{1} << 20;
const std::string MODELS = "/v1/models";
const std::string BALANCE = "/user/balance";
const std::string MODELS_BODY = R"({"object":"list","data":[]})";
// Whitespace after it keeps it valid JSON, so a body that was not capped would show 77.
const std::string BALANCE_BODY =
    R"({"balance_infos":[{"currency":"USD","total_balance":"77.00"}]})";

// A field of /proc/self/status, in KiB.
long long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return -1;
}

// Starts measuring the peak resident size afresh (Linux 4.0 and later).
void reset_peak_rss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

CannedReply trickled(CannedReply reply) {
    reply.byte_interval = 1s;
    return reply;
}

CannedReply cut(CannedReply reply, std::size_t after) {
    reply.cut_after = after;
    return reply;
}

// 100 MiB of body; the answer waits a moment so that the test can take the measure first.
CannedReply huge(bool send_length) {
    CannedReply reply(200, BALANCE_BODY, 1s, {}, send_length);
    reply.filler_bytes = 100 * MIB;
    return reply;
}

enum class Outcome { network_error, balance_not_kept };

}  // namespace

Q_DECLARE_METATYPE(std::optional<CannedReply>)

class TestNetworkFaults : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string ca_file_;
    ServerIdentity identity_;

  private slots:
    void initTestCase();
    void fault_ends_the_refresh_data();
    void fault_ends_the_refresh();
};

void TestNetworkFaults::initTestCase() {
    QVERIFY(dir_.isValid());
    const LocalCertificateAuthority ca("Quillmere network fault CA");
    identity_ = ca.issue_server_identity("DNS:localhost,IP:127.0.0.1");
    ca_file_ = dir_.filePath("ca.pem").toStdString();
    std::ofstream(ca_file_) << ca.certificate_pem();
}

void TestNetworkFaults::fault_ends_the_refresh_data() {
    QTest::addColumn<std::optional<CannedReply>>("models");
    QTest::addColumn<std::optional<CannedReply>>("balance");
    QTest::addColumn<bool>("stall_handshake");
    QTest::addColumn<int>("outcome");
    const auto error = static_cast<int>(Outcome::network_error);
    const auto not_kept = static_cast<int>(Outcome::balance_not_kept);
    const std::optional<CannedReply> models = CannedReply(200, MODELS_BODY);
    const std::optional<CannedReply> none;

    QTest::newRow("trickle, a byte a second")
        << std::optional(trickled({200, MODELS_BODY})) << none << false << error;
    QTest::newRow("TLS handshake never answered") << none << none << true << error;
    QTest::newRow("closed mid-body, check")
        << std::optional(cut({200, MODELS_BODY}, 5)) << none << false << error;
    QTest::newRow("closed mid-body, balance")
        << models << std::optional(cut({200, BALANCE_BODY}, 20)) << false << error;
    QTest::newRow("100 MiB balance body with its length")
        << models << std::optional(huge(true)) << false << not_kept;
    QTest::newRow("100 MiB balance body to the close")
        << models << std::optional(huge(false)) << false << not_kept;
}

void TestNetworkFaults::fault_ends_the_refresh() {
    QFETCH(std::optional<CannedReply>, models);
    QFETCH(std::optional<CannedReply>, balance);
    QFETCH(bool, stall_handshake);
    QFETCH(int, outcome);

    LoopbackHttpServer api(identity_);
    if (models) {
        api.answer(MODELS, *models);
    }
    if (balance) {
        api.answer(BALANCE, *balance);
    }
    if (stall_handshake) {
        api.hold_handshakes();
    }
    const bool slow = stall_handshake || (models && models->byte_interval.count() > 0);
    const bool huge_body = balance && balance->filler_bytes > 0;

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    write_file(std::filesystem::path(folder.path().toStdString()) / SETTINGS_FILE,
               configured_settings({{"hermes_url", ""}}).dump());
    auto service = std::make_shared<NetworkServiceClient>(
        DeepSeekEndpoint{api.base_url(), CLIENT_TIMEOUT, ca_file_});
    auto workers = std::make_shared<RefreshWorkers>();
    WindowSeams seams = double_seams(
        std::make_shared<QtUiTimers>(), std::make_shared<RecordingMessageBoxes>(), service,
        std::make_shared<SettingsStore>(folder.path().toStdString(),
                                        std::make_shared<MemoryCredentialStore>()),
        workers);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<Quillmere>(seams);
    window->show();
    QVERIFY(WindowProbe(*window).refreshing());

    long long rss_before = 0;
    if (huge_body) {
        QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), std::size_t{2}, 20000);
        reset_peak_rss();
        rss_before = status_kib("VmRSS");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*window).refreshing(), 30000);
    const qint64 elapsed = clock.elapsed();
    const qint64 timeout_ms = std::chrono::milliseconds(CLIENT_TIMEOUT).count();

    const QString status = find<QLabel>(*window, "status_text")->text();
    if (static_cast<Outcome>(outcome) == Outcome::network_error) {
        QCOMPARE(status, QStringLiteral("Offline"));
    } else {
        QVERIFY(status != QStringLiteral("Offline"));
        QVERIFY(WindowProbe(*window).settings()["current_balance"] == 12.5);
    }
    // Every call ends by the client's time-out, with room for a slow machine.
    QVERIFY2(elapsed < timeout_ms + 4000, qPrintable(QString::number(elapsed)));
    if (slow) {
        QVERIFY2(elapsed >= timeout_ms * 9 / 10, qPrintable(QString::number(elapsed)));
        // A 10 ms timer over two seconds or more: the event loop never stood still for long.
        QVERIFY2(ticks >= 50, qPrintable(QString::number(ticks)));
    }
    if (huge_body) {
        const long long grown_kib = status_kib("VmHWM") - rss_before;
        qInfo("peak resident size grew by %lld KiB; the server sent %zu KiB", grown_kib,
              api.bytes_sent() / 1024);
        QVERIFY2(grown_kib < 32LL * 1024, qPrintable(QString::number(grown_kib)));
        QVERIFY(api.bytes_sent() < 32 * MIB);
    }
    QTRY_VERIFY(ticks >= 5);

    window.reset();
    service->abort_transfers();
    QVERIFY(workers->join_all_for(10s));
}

QTEST_MAIN(TestNetworkFaults)
#include "test_network_faults.moc"
