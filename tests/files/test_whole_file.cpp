// Reading and replacing whole files: what is not a readable file reads as nothing (never a throw
// or a hang), a replacement is all or nothing, and what a killed replacement left is cleared.
#include "files/whole_file.h"
#include "support/permission_checks_for_root.h"
#include "support/small_tmpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace quillmere;
using quillmere::testing::PermissionChecksForRoot;
using quillmere::testing::SmallTmpfs;
namespace fs = std::filesystem;

namespace {

// Opening with WriteOnly empties an existing file first, so the file ends up with just these
// bytes.
bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path) {
    // An unreadable file gives the same empty array as an empty one, so the tests compare the
    // result with content that is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

fs::path std_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// Follows links, and gives all zeros if the path cannot be looked up. The word struct is needed
// because a function is called stat too.
struct stat status_of(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

mode_t mode_of(const QString& path) {
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100640 becomes 0640.
    return status_of(path).st_mode & 07777;
}

}  // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files of another. Assigning the new folder deletes the previous one with its contents.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void what_cannot_be_read_reads_as_nothing_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"missing", "folder", "link to a folder", "dangling link", "link to /proc/self/mem",
              "link to /dev/zero", "pipe", "larger than any file of ours"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    void what_cannot_be_read_reads_as_nothing() {
        QFETCH(QString, kind);
        // For "missing" no branch below applies, and nothing is ever made at this path.
        const QString path = dir_->filePath(QStringLiteral("settings.json"));
        const QString folder = dir_->filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("link to a folder")) {
            QVERIFY(QFile::link(folder, path));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(dir_->filePath(QStringLiteral("gone")), path));
        } else if (kind == QLatin1String("link to /proc/self/mem")) {
            // Reading it from the start fails with an I/O error.
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        } else if (kind == QLatin1String("link to /dev/zero")) {
            // This device never reaches an end, so a reader without a limit or a check of the file
            // type would not finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("pipe")) {
            // Opened plainly, a pipe without a writer would hold the reader forever.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("larger than any file of ours")) {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // One byte more than the limit, the smallest size that must be refused. Resizing sets
            // the length without the test having to write that much data.
            QVERIFY(big.resize(static_cast<qint64>(LARGEST_READ_FILE) + 1));
        }
        QVERIFY(!read_whole_file(std_path(path)).has_value());
    }

    void a_file_reads_whole_through_a_link() {
        const QString path = dir_->filePath(QStringLiteral("file"));
        QByteArray bytes(200000, 'a');
        // A zero byte at the front would cut the content to nothing if it were handled as a C
        // string anywhere on the way.
        bytes[0] = '\0';
        QVERIFY(put(path, bytes));
        const QString link = dir_->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(path, link));
        QCOMPARE(read_whole_file(std_path(link)), bytes.toStdString());
        QVERIFY(put(path, QByteArray()));
        // An empty file is still a readable one: the result holds an empty string, unlike the
        // missing value expected for unreadable paths.
        QCOMPARE(read_whole_file(std_path(path)), std::string());
    }

    void a_link_is_followed_unless_asked_otherwise() {
        const QString target = dir_->filePath(QStringLiteral("target"));
        const QString link = dir_->filePath(QStringLiteral("link"));
        QVERIFY(put(target, "old"));
        QVERIFY(QFile::link(target, link));

        QVERIFY(replace_whole_file(std_path(link), "followed"));
        // The new content went to the target, and the link itself was not swapped for a file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("followed"));

        ReplaceOptions replace_a_link;
        // Now the name itself is replaced: the link becomes a regular file, and the target keeps
        // "followed" from the step before.
        replace_a_link.follow_link = false;
        QVERIFY(replace_whole_file(std_path(link), "replaced", nullptr, replace_a_link));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(contents(link), QByteArray("replaced"));
        QCOMPARE(contents(target), QByteArray("followed"));
        // Hidden and system entries are listed too, so a temporary file left under any name would
        // show up here.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("link"), QStringLiteral("target")}));
    }

    // Also when the disk fills up part of the way through the new content: the write that
    // stops short has no reason of its own, the one after it does.
    void a_full_disk_keeps_the_old_file_and_says_why_data() {
        QTest::addColumn<int>("room");  // bytes left free on the disk
        QTest::addColumn<int>("size");
        QTest::newRow("full") << 0 << 10000;
        // The new content starts to fit and then does not: 4096 bytes are free for 10000.
        QTest::newRow("fills up during the write") << 4096 << 10000;
        QTest::newRow("fills up during a long write") << 8192 << 40000;
    }
    void a_full_disk_keeps_the_old_file_and_says_why() {
        QFETCH(int, room);
        QFETCH(int, size);
        SmallTmpfs disk(dir_->path(), 64);
        if (!disk.mounted()) {
            QSKIP("no mount namespace to be had");
        }
        const QString path = dir_->filePath(QStringLiteral("settings.json"));
        // Written before the disk is filled, while there is still room for it.
        QVERIFY(put(path, "old content"));
        QVERIFY(disk.fill());
        QFile filler(dir_->filePath(QStringLiteral(".filler")));
        // Shrinking the filler frees exactly the room of the row; with 0 the disk stays full.
        QVERIFY(filler.resize(filler.size() - room));
        std::string why;
        QVERIFY(!replace_whole_file(std_path(path),
                                    std::string(static_cast<std::size_t>(size), 'n'), &why));
        QCOMPARE(contents(path), QByteArray("old content"));
        // The system's own text for ENOSPC, which shows that the error reached the caller through
        // why.
        QCOMPARE(QString::fromStdString(why), QStringLiteral("No space left on device"));
        // The temporary file went with the failure.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral(".filler"), QStringLiteral("settings.json")}));
    }

    void what_killed_replacements_left_is_removed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("ours") << QStringLiteral("settings.json.saving-aB3dE9") << true;
        // After ".saving-" any six letters or digits count as ours, even when they spell a word.
        QTest::newRow("ours, letters only")
            << QStringLiteral("settings.json.saving-backup") << true;
        QTest::newRow("earlier versions'") << QStringLiteral("settings.json.x7Kq2Z") << true;
        QTest::newRow("the file itself") << QStringLiteral("settings.json") << false;
        // Also six letters, but straight after the dot. There a plain word is kept, while the
        // mixed "x7Kq2Z" of the row above is removed.
        QTest::newRow("a copy the user made") << QStringLiteral("settings.json.backup") << false;
        QTest::newRow("a dated copy") << QStringLiteral("settings.json.2026-12-16") << false;
        QTest::newRow("another file's") << QStringLiteral("history.csv.saving-aB3dE9") << false;
        // Seven characters after ".saving-" instead of six, so the whole name has to match and not
        // just its beginning.
        QTest::newRow("longer than ours")
            << QStringLiteral("settings.json.saving-aB3dE9x") << false;
    }
    void what_killed_replacements_left_is_removed() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        const QString path = dir_->filePath(name);
        // Every row gets the same cut-off JSON, so the name alone decides what is removed.
        QVERIFY(put(path, "{\n  \"username\": "));
        remove_unfinished_replacements(std_path(dir_->filePath(QStringLiteral("settings.json"))));
        QCOMPARE(QFile::exists(path), !removed);
    }

    void a_replacement_leaves_nothing_beside_the_file() {
        const QString path = dir_->filePath(QStringLiteral("settings.json"));
        // The first round creates the file and the next two replace it, with content growing from
        // "x" to "xxx".
        for (int round = 0; round < 3; ++round) {
            QVERIFY(replace_whole_file(std_path(path), std::string(round + 1, 'x')));
        }
        QCOMPARE(contents(path), QByteArray("xxx"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("settings.json")});
    }

    void a_replaced_file_keeps_its_mode_and_a_new_one_is_the_users_alone() {
        const QString path = dir_->filePath(QStringLiteral("settings.json"));
        // Nothing masked: the modes are the replacement's own doing.
        const mode_t umask_before = ::umask(0);
        QVERIFY(replace_whole_file(std_path(path), "new"));
        const mode_t made = mode_of(path);
        // Differs from the 0600 of a new file, so the second replacement shows whether the mode is
        // carried over or set afresh.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(replace_whole_file(std_path(path), "changed"));
        const mode_t kept = mode_of(path);
        ::umask(umask_before);
        QCOMPARE(made, mode_t{0600});
        QCOMPARE(kept, mode_t{0640});
        QCOMPARE(contents(path), QByteArray("changed"));
    }

    // A folder that takes no new file, holding a file that may be written.
    void rewrite_in_place_data() {
        QTest::addColumn<QString>("copy");       // where the copy goes
        QTest::addColumn<bool>("second_name");   // the file has another name in the folder
        QTest::addColumn<bool>("others_write");  // others may write the folder, its owner not
        QTest::addColumn<bool>("lands");
        QTest::newRow("copy kept elsewhere") << "elsewhere" << false << false << true;
        QTest::newRow("no copy") << "" << false << false << false;
        QTest::newRow("copy cannot be kept") << "read-only" << false << false << false;
        // Both names are the user's, in a folder of the user's alone.
        QTest::newRow("another name, folder of the user's alone")
            << "elsewhere" << true << false << true;
        // There another user may have made the second name, for a file of the user's elsewhere.
        QTest::newRow("another name, folder others may write")
            << "elsewhere" << true << true << false;
    }
    void rewrite_in_place() {
        QFETCH(QString, copy);
        QFETCH(bool, second_name);
        QFETCH(bool, others_write);
        QFETCH(bool, lands);
        const QString folder = dir_->filePath(QStringLiteral("program"));
        const QString read_only = dir_->filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(read_only));
        const QString path = folder + QStringLiteral("/settings.json");
        QVERIFY(put(path, "old"));
        if (second_name) {
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(folder + QStringLiteral("/other name")).constData()),
                     0);
        }
        // Remembered to tell a rewrite from a replacement: a new file put in place would have
        // another inode number.
        const ino_t inode = status_of(path).st_ino;
        ReplaceOptions options;
        if (!copy.isEmpty()) {
            // For "elsewhere" this is elsewhere/copy.json in the test's folder. With an empty
            // value the option stays unset, and the rewrite is refused.
            options.in_place_copy = std_path(dir_->filePath(copy) + QStringLiteral("/copy.json"));
        }
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("elsewhere"))));
        QCOMPARE(::chmod(QFile::encodeName(read_only).constData(), 0555), 0);
        // 0577 lets the group and others write but not the owner, and the owner's bits are the
        // ones that count for the owner. With 0555 nobody may write.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), others_write ? 0577 : 0555), 0);
        bool replaced = false;
        {
            // Root normally passes such permission checks, which would let a new file into the
            // folder after all. The guard covers just this one call and ends before the modes are
            // set back.
            const PermissionChecksForRoot checks;
            // Kept in a variable and compared later, because a failed check returns at once and
            // would leave folders from which the temporary directory could not delete its files.
            replaced = replace_whole_file(std_path(path), "new", nullptr, options);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(read_only).constData(), 0755);

        QCOMPARE(replaced, lands);
        QCOMPARE(contents(path), lands ? QByteArray("new") : QByteArray("old"));
        // Holds for both outcomes: a rewrite keeps the inode, and a refused one never touched the
        // file.
        QCOMPARE(status_of(path).st_ino, inode);
        // The copy is gone once the file holds the bytes, and was never there otherwise.
        QVERIFY(options.in_place_copy.empty() || !fs::exists(options.in_place_copy));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 second_name ? 2 : 1);
    }

  private:
    // A pointer, so that init() can swap in a new folder; each one is deleted from disk along with
    // its object.
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "test_whole_file.moc"
