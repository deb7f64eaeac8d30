/*
 * Exercises how settings are loaded, saved and repaired, by letting real SettingsStore objects
 * work on real files and then looking at what is left on disk. Every test gets its own
 * SettingsFolder, which supplies the folder, the settings file and a credentials object whose
 * counters and availability flag the tests read and set. The usual path is to write a file, load,
 * change the mapping, save, call wait_for_writes() and compare the file; the wait has to come
 * before the file is read back. A second store made on the same folder plays the next start of the
 * program.
 */
#include "support/permission_checks_for_root.h"
#include "support/settings_folder.h"

#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using quillmere::SettingsMap;
using quillmere::SettingsStore;
using quillmere::testing::PermissionChecksForRoot;
using quillmere::testing::read_file;
using quillmere::testing::settings_in;
using quillmere::testing::SettingsFolder;
using quillmere::testing::write_file;
namespace fs = std::filesystem;

namespace {

// Runs `step` without the right to write where the permission bits forbid it. Root ignores
// those bits, so under root the step runs in a child that has become "nobody".
bool run_unprivileged(const std::function<void()>& step) {
    // Without root the step runs in this process, so what it changes in memory stays visible to
    // the caller. In the forked child such changes are lost, so callers may judge the result by
    // files alone.
    if (geteuid() != 0) {
        step();
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first: once the user id is no longer root, the process has lost
        // the right to change its group. Exit code 2 makes the caller's QVERIFY fail instead of
        // letting the step run with root's rights.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        step();
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed a second time, and it keeps the child from going on with the
        // remaining tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Qt Test calls the private slots as tests, with init() before and cleanup() after each test and
// each data row. A slot ending in _data fills the table for the slot of the same name without that
// ending, so the two must be renamed together. The helpers in the plain private section are not
// slots and so are not run as tests.
class TestSettingsStore : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void no_file_gives_defaults_and_writes_nothing();
    void file_contents_data();
    void file_contents();
    void save_writes_the_whole_mapping_in_order();
    void unknown_key_is_gone_after_save();
    void keys_are_written_in_their_order_whatever_the_mapping_holds();

    void token_in_file_moves_to_the_store();
    void store_written_only_when_token_changes();
    void cleared_token_leaves_the_store();
    void store_token_used_when_file_is_empty();
    void no_store_keeps_file_token_in_file();
    void no_store_keeps_entered_token_in_memory_only();
    void refused_write_keeps_token_in_memory_only();

    void save_replaces_the_file_rather_than_rewriting_it();
    void read_only_folder_falls_back_to_writing_in_place();
    void without_a_folder_for_copies_no_save_is_made_in_place();
    void file_cut_short_in_place_reads_from_its_copy_data();
    void file_cut_short_in_place_reads_from_its_copy();
    void unwritable_file_stays_as_it_was();
    void missing_folder_is_silent();

    void unreadable_file_gives_defaults_data();
    void unreadable_file_gives_defaults();
    void settings_beside_a_read_only_program_are_read_first();
    void killed_saves_leave_nothing_after_the_next_load();

  private:
    fs::path folder() const { return settings_folder_->path(); }
    fs::path file() const { return settings_folder_->file(); }
    // Gives a new store on the same folder and credentials at each call. Nothing held in memory by
    // an earlier store carries over, so a value it loads must have come from disk or from the
    // credentials.
    SettingsStore make_store() const { return settings_folder_->make_store(); }
    SettingsMap file_map() const { return settings_folder_->settings_on_disk(); }

    // Held by pointer so that init() can build a new folder for each test and cleanup() can
    // destroy it at a chosen moment, after the permissions are restored.
    std::unique_ptr<SettingsFolder> settings_folder_;
};

void TestSettingsStore::init() {
    settings_folder_ = std::make_unique<SettingsFolder>();
    QVERIFY(settings_folder_->is_valid());
}

void TestSettingsStore::cleanup() {
    // Some tests take the write bit off the folder, and entries can't be deleted from a folder
    // without it. The owner's bits must therefore come back before reset() destroys the folder
    // object.
    fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add);
    settings_folder_.reset();
}

void TestSettingsStore::no_file_gives_defaults_and_writes_nothing() {
    SettingsStore store = make_store();
    const SettingsMap settings = store.load_settings();
    // Comparing dumped text is stricter than comparing values: the order of the keys counts, and
    // so does the difference between 20 and 20.0.
    QCOMPARE(settings.dump(), quillmere::DEFAULTS().dump());
    QCOMPARE(settings["starting_balance"].get<double>(), 20.0);
    QVERIFY(!fs::exists(file()));
    QCOMPARE(settings_folder_->credentials->writes, 0);
}

void TestSettingsStore::file_contents_data() {
    QTest::addColumn<QByteArray>("file");
    // Each row lists just the keys that should differ, so "{}" means that the load gives exactly
    // the defaults.
    QTest::addColumn<QByteArray>("changes");  // what differs from DEFAULTS after loading

    // The username is complete here but the object never closes, so nothing is salvaged and the
    // row expects plain defaults. Compare the row with text after the object, where the object
    // does close and its values are kept.
    QTest::newRow("not JSON") << QByteArray("{\"username\": \"ana\",") << QByteArray("{}");
    QTest::newRow("empty file") << QByteArray("") << QByteArray("{}");
    QTest::newRow("array") << QByteArray("[{\"username\": \"ana\"}]") << QByteArray("{}");
    QTest::newRow("text") << QByteArray("\"settings\"") << QByteArray("{}");
    // With no baseline in the file, starting_balance takes the amount bought: 50 gives 50, not the
    // default 20.0. The next row shows that a baseline of 0 counts as present and is not replaced
    // by 50.
    QTest::newRow("amount bought only")
        << QByteArray(R"({"spend_allocation": 50})")
        << QByteArray(R"({"spend_allocation": 50, "starting_balance": 50})");
    QTest::newRow("baseline of zero kept")
        << QByteArray(R"({"spend_allocation": 50, "starting_balance": 0})")
        << QByteArray(R"({"spend_allocation": 50, "starting_balance": 0})");
    QTest::newRow("unknown key dropped") << QByteArray(R"({"colour": "red", "currency": "CNY"})")
                                         << QByteArray(R"({"currency": "CNY"})");
    // Loading does not check or convert types: text stays text where a number is usual, and the
    // number 7 stays as the model. Code that uses these values must cope with that.
    QTest::newRow("values kept as found")
        << QByteArray(R"({"alert_threshold": "abc", "current_balance": "12.5", "model": 7,
                          "session_started": true, "output_share": 37.5})")
        << QByteArray(R"({"alert_threshold": "abc", "current_balance": "12.5", "model": 7,
                          "session_started": true, "output_share": 37.5})");
    // Neither file may cost the other settings.
    QTest::newRow("value nested 100,000 arrays deep")
        << QByteArray(R"({"username": "ana", "current_balance": )" + QByteArray(100000, '[') +
                      QByteArray(100000, ']') + R"(, "calib_rate": 0.5})")
        << QByteArray(R"({"username": "ana", "calib_rate": 0.5})");
    // 1e400 is above the largest double, about 1.8e308. The key is kept with null instead of
    // falling back to the default, unlike the deeply nested value above, whose key is missing from
    // the expected changes and so takes its default.
    QTest::newRow("balance beyond a double")
        << QByteArray(R"({"username": "ana", "current_balance": 1e400, "calib_rate": 0.5})")
        << QByteArray(R"({"username": "ana", "current_balance": null, "calib_rate": 0.5})");
    QTest::newRow("username beyond ASCII")
        << QByteArray(R"({"username": "J\u00fcrgen \ud83d\ude00"})")
        << QByteArray(R"({"username": "Jürgen 😀"})");
    // One string that cannot be read as it stands costs only what it cannot say.
    QTest::newRow("byte that is not UTF-8")
        << QByteArray("{\"username\": \"J\xfcrgen\", \"currency\": \"CNY\"}")
        << QByteArray(R"({"username": "J\ufffdrgen", "currency": "CNY"})");
    QTest::newRow("lone surrogate") << QByteArray(R"({"username": "\ud800", "currency": "CNY"})")
                                    << QByteArray(R"({"username": "\ufffd", "currency": "CNY"})");
    QTest::newRow("text after the object")
        << QByteArray(R"({"username": "ana", "currency": "CNY"} and a note)")
        << QByteArray(R"({"username": "ana", "currency": "CNY"})");
    const QString saved_as_utf16 = QStringLiteral(R"({"username": "Zoë", "currency": "CNY"})");
    // The bytes 0xFF 0xFE mark little-endian UTF-16, which is how utf16() lays out its units on a
    // little-endian machine. The length is given in bytes, two per unit, because the second byte
    // of each ASCII character is zero and a length found by searching for a zero would stop after
    // the first brace.
    QTest::newRow("UTF-16 with a byte-order mark")
        << QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char*>(saved_as_utf16.utf16()),
                          saved_as_utf16.size() * 2)
        << QByteArray(R"({"username": "Zoë", "currency": "CNY"})");
}

void TestSettingsStore::file_contents() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, changes);
    // QFETCH has declared a local variable named file, which hides the method, hence this->. The
    // conversion keeps embedded zero bytes, which the UTF-16 row depends on.
    write_file(this->file(), file.toStdString());

    SettingsStore store = make_store();
    const SettingsMap settings = store.load_settings();

    // The expected mapping starts as the defaults and has the row's changes laid over them.
    // Assigning to a key that exists leaves it in its place, so the dump keeps the default order.
    // For the row with 50 bought, two values turn from 20.0 into the whole number 50 and the rest
    // stays.
    SettingsMap expected = quillmere::DEFAULTS();
    const SettingsMap overrides = SettingsMap::parse(changes.toStdString());
    for (const auto& [key, value] : overrides.items()) {
        expected[key] = value;
    }
    QCOMPARE(settings.dump(), expected.dump());
}

void TestSettingsStore::save_writes_the_whole_mapping_in_order() {
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    settings["username"] = "Zoë";
    settings["current_balance"] = 12.25;
    settings["session_started"] = true;
    settings["output_share"] = 50.0;
    store.save_settings(settings);
    store.wait_for_writes();

    const std::string expected = R"({
  "username": "Zo\u00eb",
  "token": "",
  "spend_allocation": 20.0,
  "current_balance": 12.25,
  "starting_balance": 20.0,
  "currency": "USD",
  "alert_threshold": 80,
  "model": "deepseek-v4-flash",
  "output_share": 50.0,
  "cache_hit_share": 50,
  "hermes_url": "http://127.0.0.1:9119",
  "session_started": true,
  "hermes_sessions": 0,
  "calib_tokens": 0,
  "calib_topups": 0.0,
  "calib_rate": 0.0
})";
    QCOMPARE(read_file(file()), expected);
    // A fresh store must read back the same mapping, which also shows that the escaped name turns
    // into Zoë again.
    QCOMPARE(make_store().load_settings().dump(), settings.dump());
}

void TestSettingsStore::unknown_key_is_gone_after_save() {
    write_file(file(), R"({"colour": "red", "username": "ana"})");
    SettingsStore store = make_store();
    // The file holds two keys, one of them unknown. Loading drops that one and fills in the others
    // from the defaults, so the saved file ends up with as many keys as DEFAULTS has.
    store.save_settings(store.load_settings());
    store.wait_for_writes();
    const SettingsMap written = file_map();
    QVERIFY(!written.contains("colour"));
    QCOMPARE(written["username"].get<std::string>(), std::string("ana"));
    QCOMPARE(written.size(), quillmere::DEFAULTS().size());
}

void TestSettingsStore::keys_are_written_in_their_order_whatever_the_mapping_holds() {
    SettingsStore store = make_store();
    const SettingsMap loaded = store.load_settings();
    std::vector<std::string> keys;
    for (auto entry = loaded.begin(); entry != loaded.end(); ++entry) {
        keys.push_back(entry.key());
    }
    SettingsMap reversed = SettingsMap::object();
    // The round brackets matter: they build a vector of strings from the range, while braces would
    // make a vector holding the two iterators. The mapping is then filled from the last key to the
    // first, so a save that followed the mapping's own order would write the file backwards.
    for (const std::string& key : std::vector(keys.rbegin(), keys.rend())) {
        reversed[key] = loaded.at(key);
    }
    store.save_settings(reversed);
    store.wait_for_writes();

    const SettingsMap written = file_map();
    std::vector<std::string> written_keys;
    for (auto entry = written.begin(); entry != written.end(); ++entry) {
        written_keys.push_back(entry.key());
    }
    QVERIFY(written_keys == keys);
}

void TestSettingsStore::token_in_file_moves_to_the_store() {
    write_file(file(), R"({"username": "ana", "token": "sk-old"})");
    SettingsStore store = make_store();
    const SettingsMap settings = store.load_settings();
    QCOMPARE(settings["token"].get<std::string>(), std::string("sk-old"));
    QVERIFY(!settings_folder_->credentials->token.has_value());  // loading moves nothing yet

    store.save_settings(settings);
    store.wait_for_writes();
    QCOMPARE(settings_folder_->credentials->token.value_or(""), std::string("sk-old"));
    // The token key stays in the file with an empty value, so the file keeps its full set of keys
    // while the secret itself lives in the credentials.
    QCOMPARE(file_map()["token"].get<std::string>(), std::string());
    QCOMPARE(file_map()["username"].get<std::string>(), std::string("ana"));
    QVERIFY(!store.take_token_not_remembered_notice());

    // The next start finds it in the store.
    QCOMPARE(make_store().load_settings()["token"].get<std::string>(), std::string("sk-old"));
}

void TestSettingsStore::store_written_only_when_token_changes() {
    settings_folder_->credentials->token = "sk-1";
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    QCOMPARE(settings["token"].get<std::string>(), std::string("sk-1"));

    // Three saves with balances of 19.0, 18.0 and 17.0 and the same token must not touch the
    // credentials, as the token equals the one that was loaded.
    for (int save = 0; save < 3; ++save) {
        settings["current_balance"] = 19.0 - save;
        store.save_settings(settings);
    }
    QCOMPARE(settings_folder_->credentials->writes, 0);

    // The first save with sk-2 writes it and the second finds it unchanged, so the counter reaches
    // 1 and not 2. The store therefore has to remember the token it wrote last, not just the one
    // it loaded.
    settings["token"] = "sk-2";
    store.save_settings(settings);
    store.save_settings(settings);
    store.wait_for_writes();
    QCOMPARE(settings_folder_->credentials->writes, 1);
    QCOMPARE(settings_folder_->credentials->token.value_or(""), std::string("sk-2"));
    QCOMPARE(file_map()["token"].get<std::string>(), std::string());
}

void TestSettingsStore::cleared_token_leaves_the_store() {
    settings_folder_->credentials->token = "sk-1";
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    settings["token"] = "";
    store.save_settings(settings);
    store.wait_for_writes();
    // value_or("unchanged") tells an absent token from an empty one: clearing is expected to leave
    // an empty string in the credentials, and an absent value would fail the comparison.
    QCOMPARE(settings_folder_->credentials->token.value_or("unchanged"), std::string());
    QCOMPARE(make_store().load_settings()["token"].get<std::string>(), std::string());
}

void TestSettingsStore::store_token_used_when_file_is_empty() {
    settings_folder_->credentials->token = "sk-stored";
    // An empty token in the file does not mean that the user has none; it sends the load on to the
    // credentials.
    write_file(file(), R"({"username": "ana", "token": ""})");
    QCOMPARE(make_store().load_settings()["token"].get<std::string>(), std::string("sk-stored"));
}

void TestSettingsStore::no_store_keeps_file_token_in_file() {
    // With no credentials to move to, a token that already stands in the file is left there, since
    // blanking it would lose it at the next start. A newly typed token is treated differently, as
    // the next test shows.
    settings_folder_->credentials->available = false;
    write_file(file(), R"({"username": "ana", "token": "sk-old"})");
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    QCOMPARE(settings["token"].get<std::string>(), std::string("sk-old"));

    settings["current_balance"] = 10.0;
    store.save_settings(settings);
    store.save_settings(settings);
    store.wait_for_writes();
    QCOMPARE(file_map()["token"].get<std::string>(), std::string("sk-old"));
    QCOMPARE(file_map()["current_balance"].get<double>(), 10.0);
    // The file still remembers the token, so there is nothing to warn the user about.
    QVERIFY(!store.token_in_memory_only());
    QVERIFY(!store.take_token_not_remembered_notice());
    // The one read is the one made by load_settings(). Its failure is remembered for the life of
    // this store object, so neither of the two saves tries again.
    QCOMPARE(settings_folder_->credentials->reads, 1);
    QCOMPARE(settings_folder_->credentials->writes,
             0);  // a store that did not answer is not asked again

    // Once a store answers, the token moves there at the next save.
    settings_folder_->credentials->available = true;
    // A new store object is needed here, because the earlier one has already given up on the
    // credentials.
    SettingsStore later = make_store();
    later.save_settings(later.load_settings());
    later.wait_for_writes();
    QCOMPARE(settings_folder_->credentials->token.value_or(""), std::string("sk-old"));
    QCOMPARE(file_map()["token"].get<std::string>(), std::string());
}

void TestSettingsStore::no_store_keeps_entered_token_in_memory_only() {
    settings_folder_->credentials->available = false;
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    QVERIFY(!store.take_token_not_remembered_notice());

    settings["username"] = "ana";
    settings["token"] = "sk-typed";
    store.save_settings(settings);
    store.wait_for_writes();
    QCOMPARE(file_map()["token"].get<std::string>(), std::string());
    // The raw text is searched as well as the token key, so the token can't have ended up under
    // some other key.
    QVERIFY(read_file(file()).find("sk-typed") == std::string::npos);
    QVERIFY(store.token_in_memory_only());
    QVERIFY(store.take_token_not_remembered_notice());
    // Taking the notice clears it, so a second call returns false even though the token is still
    // held in memory only.
    QVERIFY(!store.take_token_not_remembered_notice());

    // Told once per run, also when another token is typed later.
    settings["token"] = "sk-typed-again";
    store.save_settings(settings);
    store.wait_for_writes();
    QVERIFY(!store.take_token_not_remembered_notice());
    // Since sk-typed is also the beginning of sk-typed-again, this one search covers both tokens.
    QVERIFY(read_file(file()).find("sk-typed") == std::string::npos);
}

void TestSettingsStore::refused_write_keeps_token_in_memory_only() {
    write_file(file(), R"({"username": "ana", "token": ""})");
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    // The credentials go away after the load, so the store has had an answer once and does try to
    // write. The counter includes refused attempts: it stands at 1 after two saves, which shows
    // that the second save does not ask again.
    settings_folder_->credentials->available = false;  // e.g. the unlock prompt was refused

    settings["token"] = "sk-typed";
    store.save_settings(settings);
    store.save_settings(settings);
    store.wait_for_writes();
    QCOMPARE(settings_folder_->credentials->writes, 1);
    QCOMPARE(file_map()["token"].get<std::string>(), std::string());
    QVERIFY(store.take_token_not_remembered_notice());
}

void TestSettingsStore::save_replaces_the_file_rather_than_rewriting_it() {
    write_file(file(), R"({"username": "old"})");
    const fs::path witness = folder() / "witness";
    // A hard link gives the old file a second name. Replacing the file puts a new one under the
    // first name and leaves the old content reachable through witness.
    fs::create_hard_link(file(), witness);

    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    settings["username"] = "new";
    store.save_settings(settings);
    store.wait_for_writes();

    // A rewrite in place would have changed the other name of the old file too.
    QCOMPARE(read_file(witness), std::string(R"({"username": "old"})"));
    QCOMPARE(file_map()["username"].get<std::string>(), std::string("new"));
    // Just the settings file and witness may remain; a third entry would be a temporary file the
    // save did not clear away.
    QCOMPARE(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2);
}

void TestSettingsStore::read_only_folder_falls_back_to_writing_in_place() {
    write_file(file(), R"({"username": "old"})");
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    settings["username"] = "new";
    const fs::perms mode = fs::status(file()).permissions();
    struct stat before {};
    QCOMPARE(::stat(file().c_str(), &before), 0);
    // Without write permission on the folder no file can be created in it or renamed over another,
    // but the settings file itself can still be opened for writing. That leaves writing in place
    // as the way to save.
    fs::permissions(folder(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
        // The object must have a name, or it would be destroyed at the end of its own statement.
        // The wait belongs inside the block too, so that the writing is over before the checks
        // end.
        const PermissionChecksForRoot checks;
        store.save_settings(settings);
        store.wait_for_writes();
    }
    QCOMPARE(file_map()["username"].get<std::string>(), std::string("new"));
    struct stat after {};
    QCOMPARE(::stat(file().c_str(), &after), 0);
    // The same inode number means that the existing file was rewritten; a replacement would have
    // brought a new one.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(fs::status(file()).permissions(), mode);
    // The copy goes once the file holds the text.
    QVERIFY(fs::is_empty(settings_folder_->copies()));
}

void TestSettingsStore::without_a_folder_for_copies_no_save_is_made_in_place() {
    const std::string old_text = R"({"username": "old"})";
    write_file(file(), old_text);
    // This constructor is given no folder for copies, unlike the store from make_store(). Writing
    // in place could then leave a half-written file with nothing to recover from, so the save is
    // expected to be dropped and the old text to survive.
    SettingsStore store(folder(), settings_folder_->credentials);
    SettingsMap settings = store.load_settings();
    settings["username"] = "new";
    fs::permissions(folder(), fs::perms::owner_write, fs::perm_options::remove);
    {
        const PermissionChecksForRoot checks;
        store.save_settings(settings);
        store.wait_for_writes();
    }
    QCOMPARE(read_file(file()), old_text);
}

void TestSettingsStore::file_cut_short_in_place_reads_from_its_copy_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("file_there");
    QTest::addColumn<QString>("read");  // the username read
    QTest::addColumn<bool>("copy_kept");
    const QByteArray whole = R"({"username": "new", "currency": "CNY"})";
    // The first 20 bytes end just after the comma behind "new", so the username is whole but the
    // JSON is not. The load must turn to the copy and not pick the name out of the damaged text.
    QTest::newRow("cut short") << whole.left(20) << true << "copy" << true;
    QTest::newRow("emptied") << QByteArray() << true << "copy" << true;
    // A save killed before it touched the file, or after it was done.
    QTest::newRow("whole") << whole << true << "new" << false;
    // A copy without its file is not brought back: the username is the empty default and the copy
    // is deleted. Otherwise settings that were removed on purpose would return.
    QTest::newRow("removed since") << QByteArray() << false << "" << false;
}

void TestSettingsStore::file_cut_short_in_place_reads_from_its_copy() {
    QFETCH(QByteArray, file);
    QFETCH(bool, file_there);
    QFETCH(QString, read);
    QFETCH(bool, copy_kept);
    if (file_there) {
        write_file(this->file(), file.toStdString());
    }
    SettingsStore store = make_store();
    // Asking the store for the path keeps the test free of the naming rule for copies. Writing the
    // copy by hand sets up what a save in place leaves behind when it is interrupted.
    const fs::path copy = store.in_place_copy();
    QCOMPARE(copy.parent_path(), settings_folder_->copies());
    write_file(copy, R"({"username": "copy", "currency": "CNY"})");

    const SettingsMap settings = store.load_settings();
    QCOMPARE(QString::fromStdString(settings["username"].get<std::string>()), read);
    // While the file is damaged the copy is the one readable version, so loading must not delete
    // it. Once the file reads well, or is gone, the copy has served its purpose.
    QCOMPARE(fs::exists(copy), copy_kept);
    // The file itself is left for the next save to rewrite.
    QCOMPARE(fs::exists(this->file()), file_there);
    if (file_there) {
        QCOMPARE(QByteArray::fromStdString(read_file(this->file())), file);
    }
}

void TestSettingsStore::unwritable_file_stays_as_it_was() {
    const std::string old_text = R"({"username": "old"})";
    write_file(file(), old_text);
    SettingsStore store = make_store();
    SettingsMap settings = store.load_settings();
    settings["username"] = "new";
    // File and folder both lose their write bits, which rules out rewriting as well as replacing.
    // The bits for others matter because the child started under root is neither owner nor group;
    // the folder keeps its execute bits so that the file can still be reached.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

    QVERIFY(run_unprivileged([&] {
        store.save_settings(settings);
        // The wait has to be part of the step. The child exits right after it, and a save still
        // pending would be lost, leaving the old text in place without the permissions having been
        // tested.
        store.wait_for_writes();
    }));
    QCOMPARE(read_file(file()), old_text);
}

void TestSettingsStore::missing_folder_is_silent() {
    const fs::path gone = folder() / "gone";
    SettingsStore store(gone, settings_folder_->credentials);
    SettingsMap settings = store.load_settings();
    settings["username"] = "ana";
    store.save_settings(settings);
    store.wait_for_writes();
    // A save does not create the folder it was given, and the failure raises nothing that would
    // end the test.
    QVERIFY(!fs::exists(gone));
}

void TestSettingsStore::unreadable_file_gives_defaults_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"folder", "link to a folder", "link to /proc/self/mem", "link to /dev/zero", "pipe"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

void TestSettingsStore::unreadable_file_gives_defaults() {
    QFETCH(QString, kind);
    // Made for every row but needed only as the target of the link to a folder. In the row called
    // "folder" it is the settings path itself that becomes a directory.
    fs::create_directory(folder() / "folder");
    if (kind == QLatin1String("folder")) {
        fs::create_directory(file());
    } else if (kind == QLatin1String("link to a folder")) {
        fs::create_directory_symlink(folder() / "folder", file());
    } else if (kind == QLatin1String("link to /proc/self/mem")) {
        // Every read of it from the start fails with an I/O error.
        fs::create_symlink("/proc/self/mem", file());
    } else if (kind == QLatin1String("link to /dev/zero")) {
        // This source never reaches an end, so a load that read until end of file would not
        // return.
        fs::create_symlink("/dev/zero", file());
    } else {
        // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody
        // does so here, so a load that opened it the plain way would hang.
        QCOMPARE(::mkfifo(file().c_str(), 0600), 0);
    }
    SettingsStore store = make_store();
    QCOMPARE(store.load_settings().dump(), quillmere::DEFAULTS().dump());
}

void TestSettingsStore::settings_beside_a_read_only_program_are_read_first() {
    const fs::path program_folder = folder() / "program";
    const fs::path user_folder = folder() / "user";
    fs::create_directories(program_folder);
    fs::create_directories(user_folder);
    const std::string beside_program =
        R"({"username": "ana", "token": "sk-1", "spend_allocation": 50})";
    write_file(program_folder / quillmere::SETTINGS_FILE, beside_program);

    SettingsStore store(user_folder, settings_folder_->credentials);
    // Has to be called before load_settings(). The user folder is still empty at that point, so
    // the values come from the file beside the program.
    store.read_first_from(program_folder);
    SettingsMap settings = store.load_settings();
    QCOMPARE(settings["username"].get<std::string>(), std::string("ana"));
    QCOMPARE(settings["token"].get<std::string>(), std::string("sk-1"));
    // The file names 50 as the amount bought and no baseline, so the rule that derives one applies
    // to this file as well.
    QCOMPARE(settings["starting_balance"].get<double>(), 50.0);
    settings["current_balance"] = 42.0;
    store.save_settings(settings);
    store.wait_for_writes();
    // The program's file must stay the same byte for byte, token included. Changes go to the user
    // folder, where the token is written as empty.
    QCOMPARE(read_file(program_folder / quillmere::SETTINGS_FILE), beside_program);
    const SettingsMap saved = settings_in(user_folder / quillmere::SETTINGS_FILE);
    QCOMPARE(saved["username"].get<std::string>(), std::string("ana"));
    QCOMPARE(saved["token"].get<std::string>(), std::string());

    // From then on the user's own file is the one read.
    SettingsStore next(user_folder, settings_folder_->credentials);
    next.read_first_from(program_folder);
    const SettingsMap again = next.load_settings();
    // 42.0 was saved to the user folder alone, so finding it proves which file was read. The token
    // still arrives as sk-1 although that file holds an empty one.
    QCOMPARE(again["current_balance"].get<double>(), 42.0);
    QCOMPARE(again["token"].get<std::string>(), std::string("sk-1"));
}

void TestSettingsStore::killed_saves_leave_nothing_after_the_next_load() {
    write_file(file(), R"({"username": "ana"})");
    const std::string name(quillmere::SETTINGS_FILE);
    // What a save killed before its rename leaves: this version's and earlier versions'.
    for (const std::string& left :
         {name + ".saving-Qx81bZ", name + ".saving-abcdef", name + ".r2D2c3", name + ".0aZ9y8"}) {
        write_file(folder() / left, R"({"username": "a)");
    }
    // This name also has six characters after its dot, like two of the leftovers above, so length
    // alone can't decide what is deleted. A backup made by the user must survive.
    write_file(folder() / (name + ".backup"), R"({"username": "old"})");

    SettingsStore store = make_store();
    // Loading alone does the clearing; no save takes place in this test.
    QCOMPARE(store.load_settings()["username"].get<std::string>(), std::string("ana"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
        names.insert(entry.path().filename().string());
    }
    // The extra brackets are needed because the preprocessor would otherwise split the macro's
    // argument at the comma inside the braces.
    QVERIFY(names == (std::set<std::string>{name, name + ".backup"}));
}

// Starts the tests with a core application and no GUI, so no display is needed. The .moc file has
// to be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
