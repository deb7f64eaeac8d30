/*
 * Takes the real window from an empty settings form to the dashboard, with the real network client
 * talking to a local HTTPS server. initTestCase() prepares the certificates once. The test then
 * sets the server's answers, fills in the form, presses Return, and checks the view, the requests
 * received and what was saved.
 */
#include "app/quillmere.h"
#include "dashboard/stat_box_rows.h"
#include "net/deepseek_api.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"
#include "settings_view/settings_window.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QLineEdit>
#include <QtTest>

#include <chrono>
#include <fstream>

using namespace std::chrono_literals;
using namespace quillmere;
using namespace quillmere::testing;

// A new user's first start, through the real network client against a loopback HTTPS server
// that stands in for the DeepSeek API.
class TestFirstStartOnline : public QObject {
    Q_OBJECT

    QTemporaryDir ca_dir_;
    std::string ca_file_;
    ServerIdentity identity_;

  private slots:
    void initTestCase() {
        QVERIFY(ca_dir_.isValid());
        const LocalCertificateAuthority authority("Quillmere settings test CA");
        // Names both the host name and the address, so the certificate matches whichever of them
        // the client connects to.
        identity_ = authority.issue_server_identity("DNS:localhost,IP:127.0.0.1");
        ca_file_ = ca_dir_.filePath("ca.pem").toStdString();
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // client reads it.
        std::ofstream(ca_file_) << authority.certificate_pem();
    }

    void filled_form_leads_to_the_dashboard() {
        LoopbackHttpServer server(identity_);
        server.answer("/v1/models", {200, R"({"object":"list","data":[]})"});
        server.answer("/user/balance", {200, R"({"is_available":true,"balance_infos":)"
                                             R"([{"currency":"USD","total_balance":"7.25"}]})"});
        WindowFixture fixture;
        auto client = std::make_shared<NetworkServiceClient>(
            DeepSeekEndpoint{server.base_url(), std::chrono::milliseconds(5s), ca_file_});
        Quillmere window(fixture_seams(fixture, client));
        window.show();
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));

        type_into(find<QLineEdit>(window, "user_entry"), "ada");
        type_into(find<QLineEdit>(window, "token_entry"), "sk-live-7f3c");
        type_into(find<QLineEdit>(window, "budget_entry"), "20");
        type_into(find<QLineEdit>(window, "hermes_entry"), "");
        QTest::keyClick(find<QLineEdit>(window, "budget_entry"), Qt::Key_Return);

        // Nothing waits between the key press and these checks, so the submission must be finished
        // when keyClick() returns.
        QVERIFY2(fixture.boxes->boxes.empty(), qPrintable(box_list(*fixture.boxes).join('\n')));
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        QVERIFY(WindowProbe(window).is_verified());
        // The served balance, 7.25, differs from the typed budget of 20, so this shows the
        // server's answer.
        QCOMPARE(stat_value(window, LIVE_BALANCE)->text(), QStringLiteral("$7.25"));
        QCOMPARE(stat_value(window, SESSION_AMOUNT)->text(), QStringLiteral("$0.00"));

        const auto requests = server.requests();
        // More requests may follow; only the order of the first two is fixed.
        QVERIFY(requests.size() >= 2);
        QCOMPARE(QString::fromStdString(requests[0].target), QStringLiteral("/v1/models"));
        QCOMPARE(QString::fromStdString(requests[1].target), QStringLiteral("/user/balance"));
        QCOMPARE(QString::fromStdString(requests[0].header("authorization").value_or("")),
                 QStringLiteral("Bearer sk-live-7f3c"));

        QCOMPARE(fixture.credentials->token.value_or(""), std::string("sk-live-7f3c"));
        const std::string file = fixture.read_settings_file();
        // The token belongs in the credential store and must not appear anywhere in the file.
        QVERIFY2(file.find("sk-live-7f3c") == std::string::npos, file.c_str());
        const auto saved = nlohmann::json::parse(file);
        QCOMPARE(saved.at("token").get<std::string>(), std::string());
        QCOMPARE(saved.at("current_balance").get<double>(), 7.25);
        // An address the user emptied stays empty; the default must not come back.
        QCOMPARE(saved.at("hermes_url").get<std::string>(), std::string());
    }
};

// Widgets need a full QApplication.
QTEST_MAIN(TestFirstStartOnline)
#include "test_first_start_online.moc"
