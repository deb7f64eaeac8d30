/*
 * Exercises the keychain-backed credential store against a live secret service, through one entry
 * named after this process. The set-up demands that service and clears the entry, and the clean-up
 * clears it after each case and data row, so a case may count on starting without a token. Beyond
 * plain round trips, the cases check that a blocking call leaves the calling thread's event loop
 * alone, that an abandoned call does not disturb later ones, and that the settings store moves a
 * token out of its file.
 */
#include "settings/keychain_credential_store.h"
#include "settings/settings_json.h"
#include "settings/settings_store.h"
#include "support/file_text.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using quillmere::CredentialStore;
using quillmere::KeychainCredentialStore;
using Status = CredentialStore::Status;

namespace {

// An entry of this run's own, so that nothing here touches the program's real entry.
std::string test_service() {
    // The process id stays the same for the whole run, so stores built with this name in different
    // cases share one entry, while runs side by side keep apart.
    return "Quillmere test " + std::to_string(getpid());
}

}  // namespace

class TestKeychain : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanup();
    void token_round_trip();
    void empty_token_removes_the_entry();
    void call_runs_no_ui_timer_data();
    void call_runs_no_ui_timer();
    void late_answer_leaves_later_calls_alone();
    void settings_move_file_token_into_the_keyring();

  private:
    KeychainCredentialStore store_{test_service(), "deepseek-api-token", std::chrono::seconds(20)};
};

void TestKeychain::initTestCase() {
    // A missing entry is fine here; only an unreachable service stops the run, since a failure in
    // initTestCase keeps Qt Test from starting the cases.
    const auto first = store_.read_token();
    if (first.status == Status::unavailable) {
        QFAIL(
            "no unlocked secret service on the session bus; run the tests through "
            "scripts/test.sh, which starts one");
    }
    QCOMPARE(store_.write_token(""), Status::ok);
}

void TestKeychain::cleanup() {
    // Also runs after a failed comparison, which returns early from its case and may leave a token
    // behind.
    store_.write_token("");
}

void TestKeychain::token_round_trip() {
    QCOMPARE(store_.read_token().status, Status::not_found);

    // Mixes one-, two- and four-byte UTF-8 characters, so a conversion through a narrower encoding
    // would show.
    const std::string token = "sk-Ωμέγα-😀-0123456789abcdef";
    QCOMPARE(store_.write_token(token), Status::ok);
    auto read = store_.read_token();
    QCOMPARE(read.status, Status::ok);
    QCOMPARE(read.token, token);

    QCOMPARE(store_.write_token("sk-second"), Status::ok);
    read = store_.read_token();
    QCOMPARE(read.status, Status::ok);
    QCOMPARE(read.token, std::string("sk-second"));

    // Another program's entry with the same key stays apart.
    KeychainCredentialStore other(test_service() + " other", "deepseek-api-token",
                                  std::chrono::seconds(20));
    QCOMPARE(other.read_token().status, Status::not_found);
}

void TestKeychain::empty_token_removes_the_entry() {
    QCOMPARE(store_.write_token("sk-gone-soon"), Status::ok);
    QCOMPARE(store_.write_token(""), Status::ok);
    QCOMPARE(store_.read_token().status, Status::not_found);
    QCOMPARE(store_.write_token(""), Status::ok);  // nothing left to remove
}

void TestKeychain::call_runs_no_ui_timer_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("erase") << "erase";
}

// A zero timer runs on every pass of the thread's event loop, so it catches any event handling
// inside the call, however short the call is.
void TestKeychain::call_runs_no_ui_timer() {
    QFETCH(QString, call);
    // Gives the read a token to find and the erase an entry to remove.
    QCOMPARE(store_.write_token("sk-before"), Status::ok);
    int ticks = 0;
    QTimer ui_timer;
    ui_timer.setInterval(0);
    connect(&ui_timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ui_timer.start();

    if (call == "read") {
        const auto read = store_.read_token();
        QCOMPARE(read.status, Status::ok);
        QCOMPARE(read.token, std::string("sk-before"));
    } else {
        // Write and erase are the same method: an empty token selects removal.
        QCOMPARE(store_.write_token(call == "write" ? "sk-after" : ""), Status::ok);
    }

    // Has to come before QTRY_VERIFY, which runs the event loop itself and lets the timer fire.
    QCOMPARE(ticks, 0);
    QTRY_VERIFY(ticks > 0);  // the timer was live all along
}

// A call that gave up before its answer came: the answer must neither crash the program nor
// land in a later call.
void TestKeychain::late_answer_leaves_later_calls_alone() {
    KeychainCredentialStore impatient(test_service(), "deepseek-api-token",
                                      std::chrono::milliseconds(0));
    // Both results are ignored, as a zero time-out may end either call early; what counts is that
    // store_ then reads back "sk-next" and not "sk-late".
    impatient.write_token("sk-late");
    (void)impatient.read_token();
    QCOMPARE(store_.write_token("sk-next"), Status::ok);
    const auto read = store_.read_token();
    QCOMPARE(read.status, Status::ok);
    QCOMPARE(read.token, std::string("sk-next"));
}

void TestKeychain::settings_move_file_token_into_the_keyring() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    quillmere::testing::write_file(folder / quillmere::SETTINGS_FILE,
                                   R"({"username": "ana", "token": "sk-from-file"})");
    auto keyring = std::make_shared<KeychainCredentialStore>(test_service(), "deepseek-api-token",
                                                             std::chrono::seconds(20));

    quillmere::SettingsStore store(folder, keyring);
    store.save_settings(store.load_settings());
    // The checks below read the file and the entry directly, so pending writes must be finished
    // first.
    store.wait_for_writes();

    const auto written = quillmere::parse_settings_text(
        quillmere::testing::read_file(folder / quillmere::SETTINGS_FILE));
    QVERIFY(written.has_value());
    QCOMPARE((*written)["token"].get<std::string>(), std::string());
    QCOMPARE(store_.read_token().token, std::string("sk-from-file"));

    // Stands for the next program start: the file's token is empty by now, so the value can only
    // come from the keyring.
    quillmere::SettingsStore next_start(folder, keyring);
    QCOMPARE(next_start.load_settings()["token"].get<std::string>(), std::string("sk-from-file"));
}

QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
