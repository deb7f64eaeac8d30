// The program's files in a folder that other users can write (a sticky /tmp, a folder shared
// with a group). Whatever another user puts there under the name of one of them (a link to a file
// of the user's, a link to a pipe or a device, a hard link, a pipe, a file of their own), the
// program writes nothing through it: it is left as it was, or, a hard link to a file of the
// user's, replaced by a file of the program's own. A link the user made is followed, and the
// files the program makes there can be read by the user alone.

#include "crash/crash_log.h"
#include "desktop/autostart_entry.h"
#include "history/spend_history.h"
#include "settings/settings_store.h"
#include "support/another_user.h"
#include "support/file_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

using namespace quillmere;
using namespace quillmere::testing;
namespace fs = std::filesystem;

namespace {

enum class Written { settings, history, history_time, crash_log, login_entry };
enum class Planted { link_to_users_file, link_to_pipe, link_to_device, hard_link, pipe, theirs };

QString qt(const fs::path& path) {
    return QString::fromStdString(path.native());
}

std::string name_of(Written file) {
    switch (file) {
        case Written::settings:
            return std::string(SETTINGS_FILE);
        case Written::history:
        case Written::history_time:
            return HISTORY_FILE;
        case Written::crash_log:
            return std::string(CrashLog::FILE_NAME);
        case Written::login_entry:
            return QFileInfo(AutostartEntry(QStringLiteral("/"), {}, {}).path())
                .fileName()
                .toStdString();
    }
    return {};
}

// What the program does with the file in `folder`, as it runs.
void write_as_the_program(Written file, const fs::path& folder) {
    switch (file) {
        case Written::settings: {
            SettingsStore store(folder, nullptr);
            SettingsMap settings = store.load_settings();
            settings["username"] = "ana";
            store.save_settings(settings);
            store.wait_for_writes();
            break;
        }
        case Written::history:
            SpendHistory(folder / HISTORY_FILE)
                .append({std::chrono::system_clock::now(), 12.5, "USD"});
            break;
        case Written::history_time:
            // An unchanged reading: only the file's time is set.
            SpendHistory(folder / HISTORY_FILE).mark_read(std::chrono::system_clock::now());
            break;
        case Written::crash_log:
            CrashLog(folder)._crash_log("std::runtime_error", "in a shared folder", {});
            break;
        case Written::login_entry:
            AutostartEntry(qt(folder), {}, QStringLiteral("/usr/bin/quillmere")).write();
            break;
    }
}

// What a name holds, not followed: enough to tell that nothing of it changed.
struct Entry {
    fs::file_type type = fs::file_type::none;
    uid_t owner = 0;
    ino_t inode = 0;
    std::string link_target;
    std::string bytes;             // of a regular file
    std::int64_t modified_ns = 0;  // of a regular file: a time set through a link shows here

    bool operator==(const Entry&) const = default;
};

Entry entry_at(const fs::path& path) {
    Entry entry;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return entry;
    }
    entry.type = fs::symlink_status(path).type();
    entry.owner = info.st_uid;
    entry.inode = info.st_ino;
    if (entry.type == fs::file_type::symlink) {
        entry.link_target = fs::read_symlink(path).native();
    } else if (entry.type == fs::file_type::regular) {
        entry.bytes = read_file(path);
        entry.modified_ns =
            std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
    return entry;
}

// base (0755) holds the folder others can write and the user's own folder (0711, so that another
// user can name a file in it without reading it), with a file, a pipe and a device of the user's.
class Folders {
  public:
    explicit Folders(bool sticky) {
        fs::permissions(base(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
        fs::create_directory(shared());
        fs::permissions(shared(), sticky ? fs::perms::all | fs::perms::sticky_bit : fs::perms::all);
        fs::create_directory(users());
        fs::permissions(users(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        write_file(users_file(), "the user's own notes\n");
        fs::permissions(users_file(), fs::perms::owner_read | fs::perms::owner_write);
        ready_ = ::mkfifo(users_pipe().c_str(), 0600) == 0;
        // A stand-in for a node of /dev (the null device's numbers), where the program's files
        // replaced in error would harm nothing. Only root may make one.
        ::mknod(users_device().c_str(), S_IFCHR | 0600, makedev(1, 3));
    }

    bool ready() const { return dir_.isValid() && ready_; }
    fs::path base() const { return dir_.path().toStdString(); }
    fs::path shared() const { return base() / "shared"; }
    fs::path users() const { return base() / "home"; }
    fs::path users_file() const { return users() / "important.txt"; }
    fs::path users_pipe() const { return users() / "pipe"; }
    fs::path users_device() const { return users() / "device"; }

  private:
    QTemporaryDir dir_;
    bool ready_ = false;
};

bool plant(Planted planted, const Folders& folders, const fs::path& at) {
    switch (planted) {
        case Planted::link_to_users_file:
            return ::symlink(folders.users_file().c_str(), at.c_str()) == 0;
        case Planted::link_to_pipe:
            return ::symlink(folders.users_pipe().c_str(), at.c_str()) == 0;
        case Planted::link_to_device:
            return ::symlink(folders.users_device().c_str(), at.c_str()) == 0;
        case Planted::hard_link:
            return ::link(folders.users_file().c_str(), at.c_str()) == 0;
        case Planted::pipe:
            return ::mkfifo(at.c_str(), 0666) == 0;
        case Planted::theirs:
            write_file(at, "another user's file\n");
            return ::chmod(at.c_str(), 0666) == 0;
    }
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(Written)
Q_DECLARE_METATYPE(Planted)

class TestSharedFolder : public QObject {
    Q_OBJECT
  private slots:
    void nothing_is_written_through_what_another_user_planted_data() {
        QTest::addColumn<Written>("file");
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<bool>("sticky");
        // A hard link to a file of the user's is one more name of the user's own file: a
        // replacement leaves that file as it was and puts its own under the name.
        QTest::addColumn<bool>("replaced");
        const std::pair<const char*, Written> files[] = {{"settings", Written::settings},
                                                         {"history", Written::history},
                                                         {"history's time", Written::history_time},
                                                         {"crash log", Written::crash_log},
                                                         {"login entry", Written::login_entry}};
        for (const auto& named : files) {
            const char* file_name = named.first;
            const Written file = named.second;
            const bool replaces = file == Written::settings || file == Written::login_entry;
            const auto row = [&](const char* what, Planted planted, bool sticky) {
                QTest::addRow("%s: %s, %s", file_name, what,
                              sticky ? "sticky folder" : "group folder")
                    << file << planted << sticky << (planted == Planted::hard_link && replaces);
            };
            row("link to a file of the user's", Planted::link_to_users_file, true);
            row("link to a pipe", Planted::link_to_pipe, true);
            row("link to a device", Planted::link_to_device, true);
            row("hard link to a file of the user's", Planted::hard_link, true);
            row("pipe", Planted::pipe, true);
            row("file of their own", Planted::theirs, true);
            row("link to a file of the user's", Planted::link_to_users_file, false);
            row("pipe", Planted::pipe, false);
            row("file of their own", Planted::theirs, false);
        }
    }
    void nothing_is_written_through_what_another_user_planted() {
        QFETCH(Written, file);
        QFETCH(Planted, planted);
        QFETCH(bool, sticky);
        QFETCH(bool, replaced);
        if (!can_act_as_another_user()) {
            QSKIP("another user is needed to plant files, and only root can act as one");
        }
        const Folders folders(sticky);
        QVERIFY(folders.ready());
        QVERIFY(fs::exists(folders.users_device()));
        const fs::path at = folders.shared() / name_of(file);
        // Where the system keeps other users from linking to the user's files, the user makes the
        // hard link: the name is the same, whoever made it.
        const bool planted_there = as_another_user([&] { return plant(planted, folders, at); }) ||
                                   (planted == Planted::hard_link && plant(planted, folders, at));
        QVERIFY(planted_there);
        const Entry planted_entry = entry_at(at);
        const Entry users_file = entry_at(folders.users_file());
        const Entry users_pipe = entry_at(folders.users_pipe());
        const Entry users_device = entry_at(folders.users_device());

        write_as_the_program(file, folders.shared());

        const Entry now = entry_at(at);
        if (replaced) {
            QCOMPARE(now.type, fs::file_type::regular);
            QCOMPARE(now.owner, ::geteuid());
            QVERIFY(now.inode != planted_entry.inode);
        } else {
            QVERIFY(now == planted_entry);
        }
        QVERIFY(entry_at(folders.users_file()) == users_file);
        QCOMPARE(entry_at(folders.users_pipe()).type, fs::file_type::fifo);
        QVERIFY(entry_at(folders.users_pipe()) == users_pipe);
        QCOMPARE(entry_at(folders.users_device()).type, fs::file_type::character);
        QVERIFY(entry_at(folders.users_device()) == users_device);
        // Nothing was made beside either.
        QCOMPARE(
            QDir(qt(folders.shared()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{qt(at.filename())});
        QCOMPARE(
            QDir(qt(folders.users()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            3);  // the file, the pipe, the device
    }

    // In a folder that others can read, as a shared one is, a new file is the user's alone,
    // whatever the umask lets through.
    void files_the_program_makes_are_for_the_user_alone_data() {
        QTest::addColumn<Written>("file");
        QTest::newRow("settings") << Written::settings;
        QTest::newRow("history") << Written::history;
        QTest::newRow("crash log") << Written::crash_log;
        QTest::newRow("login entry") << Written::login_entry;
    }
    void files_the_program_makes_are_for_the_user_alone() {
        QFETCH(Written, file);
        const QTemporaryDir folder;
        const mode_t umask_before = ::umask(022);
        write_as_the_program(file, folder.path().toStdString());
        ::umask(umask_before);
        struct stat info {};
        QCOMPARE(::stat((folder.path().toStdString() + "/" + name_of(file)).c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t{0600});
    }

    // Dotfiles linked to a file of the user's own elsewhere keep working.
    void links_the_user_made_are_followed_data() {
        QTest::addColumn<Written>("file");
        QTest::newRow("settings") << Written::settings;
        QTest::newRow("history") << Written::history;
    }
    void links_the_user_made_are_followed() {
        QFETCH(Written, file);
        const Folders folders(true);
        QVERIFY(folders.ready());
        const fs::path at = folders.shared() / name_of(file);
        const fs::path target = folders.users() / "kept elsewhere";
        fs::create_symlink(target, at);

        write_as_the_program(file, folders.shared());

        QVERIFY(fs::is_symlink(at));
        const std::string written = read_file(target);
        QVERIFY2(written.find(file == Written::settings ? "\"username\": \"ana\""
                                                        : ",12.5,USD\n") != std::string::npos,
                 written.c_str());
    }
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "test_shared_folder.moc"
