// Copies of the program in two folders, each with its settings file, against one real keyring:
// each keeps its own token, a copy never set up sees none, and the entry all copies used to
// share goes to the first copy that was set up, once. The stores are made as the program makes
// its own, under a service of this run's own.

#include "crash/core_dump_guard.h"
#include "settings/keychain_credential_store.h"
#include "settings/keychain_settings_store.h"
#include "settings/settings_map.h"
#include "settings/token_entry.h"
#include "support/file_text.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using quillmere::CredentialStore;
using quillmere::KeychainCredentialStore;
using quillmere::SettingsMap;
using quillmere::token_entry_key;
using Status = CredentialStore::Status;
namespace fs = std::filesystem;

namespace {

// So that nothing here touches the program's real entries.
std::string test_service() {
    return "Quillmere copies test " + std::to_string(getpid());
}

// A program folder with the settings file beside the program.
struct Copy {
    QTemporaryDir dir;
    fs::path folder() const { return dir.path().toStdString(); }
    std::string key() const { return token_entry_key(folder() / quillmere::SETTINGS_FILE); }

    // A start: the settings as the window gets them.
    SettingsMap start() const {
        auto store = quillmere::keychain_settings_store(folder(), test_service());
        return store->load_settings();
    }
    std::string token_at_start() const { return start()["token"].get<std::string>(); }

    // A start, then "Save & Fetch" with this user and token.
    void save(const std::string& username, const std::string& token) const {
        auto store = quillmere::keychain_settings_store(folder(), test_service());
        SettingsMap settings = store->load_settings();
        settings["username"] = username;
        settings["token"] = token;
        store->save_settings(settings);
        store->wait_for_writes();
    }
};

KeychainCredentialStore entry(const std::string& key) {
    return KeychainCredentialStore(test_service(), key, std::chrono::seconds(20));
}

// What the store holds under `key`; empty when there is no such entry.
std::string held(const std::string& key) {
    return entry(key).read_token().token;
}

bool has_entry(const std::string& key) {
    return entry(key).read_token().status == Status::ok;
}

}  // namespace

class TestKeychainPerSettingsFile : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void each_copy_keeps_its_own_token();
    void shared_entry_is_taken_over_once();
    void forgetting_one_copy_leaves_the_other();

  private:
    std::unique_ptr<Copy> alice_;
    std::unique_ptr<Copy> bob_;
};

void TestKeychainPerSettingsFile::initTestCase() {
    // As the program is when it asks the store.
    quillmere::keep_out_of_core_dumps();
    if (entry(std::string(quillmere::SHARED_TOKEN_KEY)).write_token("") != Status::ok) {
        QFAIL(
            "no unlocked secret service on the session bus; run the tests through "
            "scripts/test.sh, which starts one");
    }
}

void TestKeychainPerSettingsFile::init() {
    alice_ = std::make_unique<Copy>();
    bob_ = std::make_unique<Copy>();
    QVERIFY(alice_->dir.isValid() && bob_->dir.isValid());
}

void TestKeychainPerSettingsFile::cleanup() {
    for (const Copy* copy : {alice_.get(), bob_.get()}) {
        entry(copy->key()).write_token("");
    }
    entry(std::string(quillmere::SHARED_TOKEN_KEY)).write_token("");
}

void TestKeychainPerSettingsFile::each_copy_keeps_its_own_token() {
    alice_->save("alice", "sk-AAAA");
    bob_->save("bob", "sk-BBBB");

    // Restarted after the other one saved, each reads its own.
    QCOMPARE(alice_->token_at_start(), std::string("sk-AAAA"));
    QCOMPARE(bob_->token_at_start(), std::string("sk-BBBB"));
    Copy fresh;
    QVERIFY(fresh.dir.isValid());
    QCOMPARE(fresh.token_at_start(), std::string());
    QVERIFY(!has_entry(fresh.key()));

    // One entry each, under the file's name, and none under the shared one.
    QCOMPARE(held(alice_->key()), std::string("sk-AAAA"));
    QCOMPARE(held(bob_->key()), std::string("sk-BBBB"));
    QVERIFY(!has_entry(std::string(quillmere::SHARED_TOKEN_KEY)));
}

void TestKeychainPerSettingsFile::shared_entry_is_taken_over_once() {
    // Both copies were set up before the update; the shared entry holds one token.
    quillmere::testing::write_file(alice_->folder() / quillmere::SETTINGS_FILE,
                                   R"({"username": "alice"})");
    quillmere::testing::write_file(bob_->folder() / quillmere::SETTINGS_FILE,
                                   R"({"username": "bob"})");
    QCOMPARE(entry(std::string(quillmere::SHARED_TOKEN_KEY)).write_token("sk-OLD"), Status::ok);

    // A copy never set up leaves it where it is.
    Copy fresh;
    QVERIFY(fresh.dir.isValid());
    QCOMPARE(fresh.token_at_start(), std::string());
    QCOMPARE(held(std::string(quillmere::SHARED_TOKEN_KEY)), std::string("sk-OLD"));

    // The first set-up copy to start takes it over; the shared entry is gone.
    QCOMPARE(alice_->token_at_start(), std::string("sk-OLD"));
    QCOMPARE(held(alice_->key()), std::string("sk-OLD"));
    QVERIFY(!has_entry(std::string(quillmere::SHARED_TOKEN_KEY)));

    // No other copy can pick it up later; the one that took it keeps it.
    QCOMPARE(bob_->token_at_start(), std::string());
    QVERIFY(!has_entry(bob_->key()));
    QCOMPARE(alice_->token_at_start(), std::string("sk-OLD"));
}

// With the command the README gives for it.
void TestKeychainPerSettingsFile::forgetting_one_copy_leaves_the_other() {
    alice_->save("alice", "sk-AAAA");
    bob_->save("bob", "sk-BBBB");

    QProcess secret_tool;
    secret_tool.start(
        QStringLiteral("secret-tool"),
        {QStringLiteral("clear"), QStringLiteral("server"), QString::fromStdString(test_service()),
         QStringLiteral("user"), QString::fromStdString(alice_->key())});
    QVERIFY2(secret_tool.waitForFinished(20000), "secret-tool (package libsecret-tools)");
    QCOMPARE(secret_tool.exitCode(), 0);

    QCOMPARE(alice_->token_at_start(), std::string());
    QCOMPARE(bob_->token_at_start(), std::string("sk-BBBB"));
    // A copy that saves an empty token forgets its own alone.
    alice_->save("alice", "sk-AAAA");
    bob_->save("bob", "");
    QVERIFY(!has_entry(bob_->key()));
    QCOMPARE(alice_->token_at_start(), std::string("sk-AAAA"));
}

QTEST_GUILESS_MAIN(TestKeychainPerSettingsFile)
#include "test_keychain_per_settings_file.moc"
