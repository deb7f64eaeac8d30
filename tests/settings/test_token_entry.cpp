// Which password-store entry a settings file's token lives in, and how a copy set up before
// entries were per file takes the one shared entry over.

#include "settings/settings_store.h"
#include "settings/token_entry.h"
#include "support/settings_folder.h"

#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

using quillmere::SettingsStore;
using quillmere::token_entry_key;
using quillmere::testing::MemoryCredentialStore;
using quillmere::testing::SettingsFolder;
using quillmere::testing::write_file;
namespace fs = std::filesystem;

namespace {

// Stands in front of both forms of a key, the path in the clear and the digest. It is written out
// here, so a change of the prefix in the settings code fails these tests instead of silently
// leaving stored tokens under their old names.
const std::string PREFIX = "deepseek-api-token:";

// What an entry holds; writing an empty token removes it, which the memory store keeps as "".
std::string entry(const MemoryCredentialStore& store) {
    // An entry that was never written (no value) and one that was removed ("") both read as "", so
    // the tables need a single way to say that there is no entry.
    return store.token.value_or(std::string());
}

}  // namespace

// The first four tests cover how a path becomes a key. The others cover what a load does with the
// shared entry, using two in-memory stores, one for the file's own entry and one for the shared
// one.
class TestTokenEntry : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void every_name_of_a_file_gives_its_key_data();
    void every_name_of_a_file_gives_its_key();
    void other_files_other_keys();
    void path_that_is_not_utf8_is_named_by_its_digest();

    void shared_entry_on_load_data();
    void shared_entry_on_load();
    void shared_entry_is_taken_once();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path root_;
};

// Qt Test calls this before every test and before every data row. The assignment destroys the
// previous QTemporaryDir, which deletes its folder, so a row can create links and folders without
// meeting those of the row before.
void TestTokenEntry::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Resolved itself: the temporary folder may lie behind a link (/tmp on some systems).
    root_ = fs::canonical(dir_->path().toStdString());
    // Only the folder is made. The settings file itself is never written in the key tests, so a
    // key has to come from the path alone.
    fs::create_directory(root_ / "copy");
}

void TestTokenEntry::every_name_of_a_file_gives_its_key_data() {
    QTest::addColumn<QString>("name");  // of copy/deepseek_settings.json, from root_
    QTest::newRow("as it is") << "copy/deepseek_settings.json";
    QTest::newRow("dot segments") << "copy/./../copy/deepseek_settings.json";
    QTest::newRow("folder through a link") << "link/deepseek_settings.json";
    // A marker, not a path: the test sees this word and builds the relative path itself after
    // changing the working folder.
    QTest::newRow("relative to the working folder") << "relative";
}

void TestTokenEntry::every_name_of_a_file_gives_its_key() {
    QFETCH(QString, name);
    fs::create_directory_symlink(root_ / "copy", root_ / "link");
    const fs::path file = root_ / "copy" / quillmere::SETTINGS_FILE;
    fs::path named = root_ / name.toStdString();
    // The working folder belongs to the whole process. It is put back before the comparison, since
    // a failing QCOMPARE returns at once and would leave later tests in a folder that is about to
    // be deleted.
    const fs::path working = fs::current_path();
    if (name == QLatin1String("relative")) {
        fs::current_path(root_);
        named = fs::path("copy") / quillmere::SETTINGS_FILE;
    }
    // Has to run while the working folder is still root_, or the relative name would resolve to
    // some other place.
    const std::string key = token_entry_key(named);
    fs::current_path(working);

    // The path in the clear, so that the user can tell in the password store which copy an
    // entry belongs to.
    QCOMPARE(key, PREFIX + file.string());
}

void TestTokenEntry::other_files_other_keys() {
    fs::create_directory(root_ / "other");
    const std::string copy = token_entry_key(root_ / "copy" / quillmere::SETTINGS_FILE);
    QVERIFY(copy != token_entry_key(root_ / "other" / quillmere::SETTINGS_FILE));
    // If a file's own key could equal the shared one, taking the shared entry over would empty the
    // very entry it had just filled.
    QVERIFY(copy != std::string(quillmere::SHARED_TOKEN_KEY));
    // The settings file need not exist yet, nor its folder.
    QCOMPARE(token_entry_key(root_ / "gone" / quillmere::SETTINGS_FILE),
             PREFIX + (root_ / "gone" / quillmere::SETTINGS_FILE).string());
}

void TestTokenEntry::path_that_is_not_utf8_is_named_by_its_digest() {
    // A lone 0xE9 byte is "é" in Latin-1 but is cut short as UTF-8, so this path has no valid text
    // form to show in a key. The second folder differs from it in that one byte only.
    const fs::path latin1 = root_ / "caf\xe9";
    const fs::path other = root_ / "caf\xe8";
    fs::create_directory(latin1);
    fs::create_directory(other);
    const std::string key = token_entry_key(latin1 / quillmere::SETTINGS_FILE);

    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    QVERIFY2(key.rfind(PREFIX + "sha256:", 0) == 0, key.c_str());
    // 7 is the length of "sha256:" and 64 the hex digits of a 32-byte digest; with the 19
    // characters of PREFIX the key comes to 90.
    QCOMPARE(key.size(), PREFIX.size() + 7 + 64);
    // The digest is taken of the resolved path, so an extra "." segment must not change it.
    QCOMPARE(key, token_entry_key(latin1 / "." / quillmere::SETTINGS_FILE));
    // Text decoding would make both names one ("caf\ufffd").
    QVERIFY(key != token_entry_key(other / quillmere::SETTINGS_FILE));
    // QTemporaryDir goes by text names and can't remove these.
    fs::remove(latin1);
    fs::remove(other);
}

void TestTokenEntry::shared_entry_on_load_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no settings file
    QTest::addColumn<QString>("own");      // the file's own entry; empty: none
    QTest::addColumn<QString>("shared");   // the entry every copy used to share; empty: none
    QTest::addColumn<bool>("available");   // the store answers
    QTest::addColumn<QString>("token");    // what the load gives
    QTest::addColumn<QString>("own_after");
    QTest::addColumn<QString>("shared_after");

    // The user name is what marks a copy as set up: the rows without one leave the shared entry
    // where it is.
    const QByteArray alice = R"({"username": "alice"})";
    QTest::newRow("set-up copy takes the shared entry over") << alice << ""
                                                             << "sk-OLD" << true << "sk-OLD"
                                                             << "sk-OLD"
                                                             << "";
    QTest::newRow("own entry first, shared one left alone") << alice << "sk-MINE"
                                                            << "sk-OLD" << true << "sk-MINE"
                                                            << "sk-MINE"
                                                            << "sk-OLD";
    QTest::newRow("copy never set up: no file") << QByteArray() << ""
                                                << "sk-OLD" << true << ""
                                                << ""
                                                << "sk-OLD";
    QTest::newRow("copy never set up: no user name")
        << QByteArray(R"({"spend_allocation": 50})") << ""
        << "sk-OLD" << true << ""
        << ""
        << "sk-OLD";
    // A token in the file wins over the shared entry, and the load moves neither: the own entry
    // stays empty and the shared one keeps its token.
    QTest::newRow("token still in the file")
        << QByteArray(R"({"username": "alice", "token": "sk-FILE"})") << ""
        << "sk-OLD" << true << "sk-FILE"
        << ""
        << "sk-OLD";
    QTest::newRow("no shared entry") << alice << ""
                                     << "" << true << ""
                                     << ""
                                     << "";
    QTest::newRow("no store answers") << alice << ""
                                      << "sk-OLD" << false << ""
                                      << ""
                                      << "sk-OLD";
}

void TestTokenEntry::shared_entry_on_load() {
    QFETCH(QByteArray, file);
    QFETCH(QString, own);
    QFETCH(QString, shared);
    QFETCH(bool, available);
    QFETCH(QString, token);
    QFETCH(QString, own_after);
    QFETCH(QString, shared_after);
    SettingsFolder folder;
    QVERIFY(folder.is_valid());
    if (!file.isEmpty()) {
        write_file(folder.file(), file.toStdString());
    }
    if (!own.isEmpty()) {
        folder.credentials->token = own.toStdString();
    }
    auto shared_entry = std::make_shared<MemoryCredentialStore>();
    if (!shared.isEmpty()) {
        shared_entry->token = shared.toStdString();
    }
    // Both stores go silent together. Their tokens stay in memory, so the last row can still check
    // that a load without an answer has changed neither.
    folder.credentials->available = available;
    shared_entry->available = available;

    SettingsStore store = folder.make_store();
    // Comes before the load, because it is the load that moves the token. In the first row the own
    // entry goes from "" to "sk-OLD" and the shared one from "sk-OLD" to "".
    store.take_over_shared_entry(shared_entry);
    const auto settings = store.load_settings();

    QCOMPARE(QString::fromStdString(settings["token"].get<std::string>()), token);
    QCOMPARE(QString::fromStdString(entry(*folder.credentials)), own_after);
    QCOMPARE(QString::fromStdString(entry(*shared_entry)), shared_after);
}

void TestTokenEntry::shared_entry_is_taken_once() {
    SettingsFolder first;
    SettingsFolder second;
    QVERIFY(first.is_valid() && second.is_valid());
    write_file(first.file(), R"({"username": "alice"})");
    write_file(second.file(), R"({"username": "bob"})");
    auto shared_entry = std::make_shared<MemoryCredentialStore>();
    shared_entry->token = "sk-OLD";

    // A new SettingsStore on each pass stands for a new start of the program. The first pass
    // empties the shared entry, so the second copy finds nothing although it is set up too, and
    // the third pass reads the token from the first copy's own entry.
    for (const SettingsFolder* copy : {&first, &second, &first}) {
        SettingsStore store = copy->make_store();
        store.take_over_shared_entry(shared_entry);
        const auto settings = store.load_settings();
        QCOMPARE(settings["token"].get<std::string>(), std::string(copy == &first ? "sk-OLD" : ""));
        // What the load took over is where a save would put it: nothing to write.
        const int writes = copy->credentials->writes;
        store.save_settings(settings);
        // Writes are finished in the background; without the wait the count could be compared
        // before a late write arrives.
        store.wait_for_writes();
        QCOMPARE(copy->credentials->writes, writes);
    }
    QCOMPARE(entry(*first.credentials), std::string("sk-OLD"));
    QCOMPARE(entry(*second.credentials), std::string());
}

QTEST_GUILESS_MAIN(TestTokenEntry)
#include "test_token_entry.moc"
