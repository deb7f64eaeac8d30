// A whole cycle with a recognisable token: entered in the form, checked by the real client
// against a loopback DeepSeek server, stored in the session's secret service, refreshed with a
// Hermes probe, copied and cut in its entry, and named in a crash record. Afterwards the token
// must be in no file of the program folder, in no request but DeepSeek's, in no log message and
// never on the clipboard.

#include "app/quillmere.h"
#include "crash/crash_log.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "net/network_service_client.h"
#include "refresh/refresh_workers.h"
#include "settings/keychain_credential_store.h"
#include "settings/settings_store.h"
#include "support/double_seams.h"
#include "support/file_text.h"
#include "support/recording_message_boxes.h"
#include "support/window_probe.h"
#include "ui/qt_ui_timers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillmere;
using namespace quillmere::testing;
using namespace std::chrono_literals;

namespace {

const std::string TOKEN = "sk-secrecy-5e3c1d9a7b";
const std::string SERVICE = "Quillmere secrecy test";
const std::string KEY = "deepseek-api-token";
const QString CLIPBOARD_BEFORE = QStringLiteral("clipboard before");

std::vector<QString> log_messages;

void record_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    log_messages.push_back(text);
}

bool holds_token(const std::string& text) {
    return text.find(TOKEN) != std::string::npos;
}

}  // namespace

class TestTokenSecrecy : public QObject {
    Q_OBJECT
  private slots:
    void token_stays_where_it_belongs();
    void cleanupTestCase();
};

void TestTokenSecrecy::token_stays_where_it_belongs() {
    const LocalCertificateAuthority ca("Quillmere secrecy test CA");
    LoopbackHttpServer api(ca.issue_server_identity("DNS:localhost,IP:127.0.0.1"));
    api.answer("/v1/models", {200, R"({"object":"list","data":[]})"});
    api.answer("/user/balance",
               {200, R"({"balance_infos":[{"currency":"USD","total_balance":"18.40"}]})"});
    LoopbackHttpServer hermes;
    hermes.answer("/api/status", {200, R"({"active_sessions":1})"});
    QTemporaryDir program_folder;
    QTemporaryDir ca_folder;
    QVERIFY(program_folder.isValid() && ca_folder.isValid());
    const std::string ca_file = ca_folder.filePath("ca.pem").toStdString();
    std::ofstream(ca_file) << ca.certificate_pem();
    const std::filesystem::path folder = program_folder.path().toStdString();

    auto keychain = std::make_shared<KeychainCredentialStore>(SERVICE, KEY);
    QCOMPARE(keychain->write_token(""), CredentialStore::Status::ok);
    auto service =
        std::make_shared<NetworkServiceClient>(DeepSeekEndpoint{api.base_url(), 20s, ca_file});
    auto workers = std::make_shared<RefreshWorkers>();
    auto store = std::make_shared<SettingsStore>(folder, keychain);
    WindowSeams seams =
        double_seams(std::make_shared<QtUiTimers>(), std::make_shared<RecordingMessageBoxes>(),
                     service, store, workers);
    const QtMessageHandler previous_handler = qInstallMessageHandler(record_message);
    auto window = std::make_unique<Quillmere>(seams);
    window->show();

    // Typed into the form and saved: the real client checks it, the store keeps it.
    find<QLineEdit>(*window, "user_entry")->setText("ada");
    auto* token_entry = find<QLineEdit>(*window, "token_entry");
    token_entry->setText(QString::fromStdString(TOKEN));
    find<QLineEdit>(*window, "budget_entry")->setText("20");
    find<QLineEdit>(*window, "hermes_entry")->setText(QString::fromStdString(hermes.base_url()));
    window->save_and_activate();
    QCOMPARE(WindowProbe(*window)._view(), std::string("dash"));
    // The dashboard's refresh: both DeepSeek calls again, then the Hermes probe.
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*window).refreshing() && hermes.requests().size() == 1,
                             30000);
    QVERIFY(WindowProbe(*window).settings()["current_balance"] == 18.4);
    QCOMPARE(keychain->read_token().token, TOKEN);

    // Copy and cut, from the keyboard and from the entry's menu.
    window->show_settings();
    auto* menu = find<QMenu>(*window, "token_entry_menu");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::vector<std::pair<const char*, std::function<void()>>> copies = {
        {"copy key", [&] { QTest::keySequence(token_entry, QKeySequence::Copy); }},
        {"copy menu", [&] { menu->actions().at(1)->trigger(); }},
        {"cut menu", [&] { menu->actions().at(0)->trigger(); }},
        {"cut key", [&] { QTest::keySequence(token_entry, QKeySequence::Cut); }},
    };
    for (const auto& [name, copy] : copies) {
        token_entry->setText(QString::fromStdString(TOKEN));
        token_entry->selectAll();
        clipboard->setText(CLIPBOARD_BEFORE);
        copy();
        const QString held = clipboard->text();
        QVERIFY2(held != CLIPBOARD_BEFORE, name);  // the copy did put something there
        QVERIFY2(!holds_token(held.toStdString()), name);
        QVERIFY2(!held.contains(QStringLiteral("5e3c1d")), name);
    }

    // A crash record whose message names the token.
    CrashLog crash_log(folder);
    crash_log.set_secret_source([&window] { return window->token(); });
    try {
        throw std::runtime_error("request with " + TOKEN + " failed");
    } catch (...) {
        crash_log.log_current_exception();
    }
    window.reset();
    service->abort_transfers();
    QVERIFY(workers->join_all_for(10s));
    qInstallMessageHandler(previous_handler);

    // The program folder: the settings file, the crash log and anything else left there.
    store->wait_for_writes();
    QVERIFY(std::filesystem::exists(folder / SETTINGS_FILE));
    QVERIFY(std::filesystem::exists(crash_log.path()));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            QVERIFY2(!holds_token(read_file(entry.path())), entry.path().c_str());
        }
    }
    for (const QString& message : log_messages) {
        QVERIFY2(!holds_token(message.toStdString()), qPrintable(message));
    }

    // DeepSeek gets it in its Authorization header alone; Hermes never.
    const auto calls = api.requests();
    QCOMPARE(calls.size(), std::size_t{4});
    for (const auto& call : calls) {
        QVERIFY(!holds_token(call.target));
        for (const auto& [name, value] : call.headers) {
            QVERIFY2(!holds_token(value) || (name == "authorization" && value == "Bearer " + TOKEN),
                     name.c_str());
        }
    }
    for (const auto& probe : hermes.requests()) {
        QVERIFY(!holds_token(probe.target));
        for (const auto& [name, value] : probe.headers) {
            QVERIFY2(!holds_token(value), name.c_str());
        }
    }
}

void TestTokenSecrecy::cleanupTestCase() {
    KeychainCredentialStore(SERVICE, KEY).write_token("");
}

QTEST_MAIN(TestTokenSecrecy)
#include "test_token_secrecy.moc"
