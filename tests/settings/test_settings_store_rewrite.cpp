#include "support/settings_folder.h"

#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

using quillmere::SettingsMap;
using quillmere::SettingsStore;
using quillmere::testing::read_file;
using quillmere::testing::SettingsFolder;
using quillmere::testing::write_file;
namespace fs = std::filesystem;

namespace {

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// A save writes the file only when its text would change; the file then always ends up holding
// exactly the mapping, whatever happened to it in between.
class TestSettingsStoreRewrite : public QObject {
    Q_OBJECT
  private slots:
    void save_leaves_an_unchanged_file_alone_data();
    void save_leaves_an_unchanged_file_alone();
};

void TestSettingsStoreRewrite::save_leaves_an_unchanged_file_alone_data() {
    // What happens between two saves, and whether the second save must replace the file (a new
    // file has a new inode while the old one still exists); a deleted file's inode may be
    // handed out again, so there only the text is checked.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("check_inode");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("nothing") << "nothing" << true << false;
    QTest::newRow("edited by hand") << "edit" << true << true;
    QTest::newRow("balance changed") << "balance" << true << true;
    QTest::newRow("deleted") << "delete" << false << true;
}

void TestSettingsStoreRewrite::save_leaves_an_unchanged_file_alone() {
    QFETCH(QString, between);
    QFETCH(bool, check_inode);
    QFETCH(bool, replaced);
    const SettingsFolder folder;
    QVERIFY(folder.is_valid());
    const fs::path file = folder.file();
    SettingsStore store = folder.make_store();
    SettingsMap settings = store.load_settings();
    settings["current_balance"] = 12.5;
    store.save_settings(settings);
    store.wait_for_writes();
    const ino_t first_inode = inode_of(file);
    QVERIFY(first_inode != 0);

    if (between == "edit") {
        write_file(file, R"({"current_balance": 99.0})");
    } else if (between == "delete") {
        fs::remove(file);
    } else if (between == "balance") {
        settings["current_balance"] = 11.0;
    }
    store.save_settings(settings);
    store.wait_for_writes();

    if (check_inode) {
        QCOMPARE(inode_of(file) != first_inode, replaced);
    }
    const auto written = quillmere::parse_settings_text(read_file(file));
    QVERIFY(written.has_value());
    QCOMPARE(written->dump(), settings.dump());
}

QTEST_GUILESS_MAIN(TestSettingsStoreRewrite)
#include "test_settings_store_rewrite.moc"
