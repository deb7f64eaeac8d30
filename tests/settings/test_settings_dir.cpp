// Where the settings file and the crash log go: beside the program while it may write there,
// else in the per-user folder. Folders are made unwritable through their permission bits; root
// ignores those, so under root each choice is made in a child that has become "nobody", as an
// installed program run by a user would be.
#include "settings/app_dir.h"
#include "settings/settings_map.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr uid_t NOBODY = 65534;

// A writable file is the user's own; one of another user's, made writable for all, is not.
enum class SettingsFile { none, writable, others_writable, read_only };

constexpr auto READ_ONLY = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<fs::path> listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// settings_dir() as a user without the right to write where the permission bits forbid it.
std::optional<fs::path> choice_without_privileges(const fs::path& program, const fs::path& user) {
    if (geteuid() != 0) {
        return quillmere::settings_dir(program, user);
    }
    int channel[2];
    if (pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
            _exit(2);
        }
        const std::string chosen = quillmere::settings_dir(program, user).native();
        const bool sent =
            write(channel[1], chosen.data(), chosen.size()) == static_cast<ssize_t>(chosen.size());
        _exit(sent ? 0 : 3);
    }
    close(channel[1]);
    std::string chosen;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        chosen.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return fs::path(chosen);
}

}  // namespace

Q_DECLARE_METATYPE(SettingsFile)

class TestSettingsDir : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void no_per_user_folder_keeps_the_program_folder();
    void installed_program_keeps_files_per_user();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path program_;
    fs::path user_;
};

void TestSettingsDir::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    const fs::path root(dir_->path().toStdString());
    fs::permissions(root, READ_ONLY | fs::perms::owner_write);
    program_ = root / "program";
    fs::create_directory(program_);
    // The user's home: theirs to write in, its configuration folder not made yet.
    fs::create_directory(root / "home");
    fs::permissions(root / "home", fs::perms::all);
    user_ = root / "home" / ".config" / "Quillmere";
}

void TestSettingsDir::cleanup() {
    fs::permissions(program_, fs::perms::owner_all, fs::perm_options::add);
    dir_.reset();
}

void TestSettingsDir::placement_data() {
    QTest::addColumn<bool>("folder_writable");
    QTest::addColumn<SettingsFile>("settings_file");
    QTest::addColumn<bool>("beside_program");

    QTest::newRow("writable program folder") << true << SettingsFile::none << true;
    QTest::newRow("writable program folder, read-only file")
        << true << SettingsFile::read_only << true;
    QTest::newRow("read-only program folder") << false << SettingsFile::none << false;
    // Saves rewrite such a file in place, as they always have.
    QTest::newRow("read-only program folder, writable file")
        << false << SettingsFile::writable << true;
    // Not the user's to keep settings in: they go to the per-user folder, read from it first.
    QTest::newRow("read-only program folder, another user's file writable for all")
        << false << SettingsFile::others_writable << false;
    QTest::newRow("read-only program folder, read-only file")
        << false << SettingsFile::read_only << false;
}

void TestSettingsDir::placement() {
    QFETCH(bool, folder_writable);
    QFETCH(SettingsFile, settings_file);
    QFETCH(bool, beside_program);

    const fs::path file = program_ / quillmere::SETTINGS_FILE;
    const std::string old_text = R"({"username": "ana"})";
    if (settings_file != SettingsFile::none) {
        std::ofstream(file, std::ios::binary) << old_text;
        fs::permissions(
            file, settings_file == SettingsFile::read_only
                      ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                      : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
    }
    // Under root the choice is made as "nobody", whose own file is one given to them.
    if (settings_file == SettingsFile::writable && geteuid() == 0) {
        QCOMPARE(chown(file.c_str(), NOBODY, NOBODY), 0);
    }
    if (settings_file == SettingsFile::others_writable && geteuid() != 0) {
        QSKIP("only root can give a file to another user");
    }
    fs::permissions(program_, folder_writable ? fs::perms::all : READ_ONLY);
    const std::set<fs::path> before = listing(program_);

    const std::optional<fs::path> chosen = choice_without_privileges(program_, user_);

    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(chosen->native()),
             QString::fromStdString((beside_program ? program_ : user_).native()));
    // The try at writing leaves nothing behind, and an existing file is left as it was.
    QVERIFY(listing(program_) == before);
    if (settings_file != SettingsFile::none) {
        QCOMPARE(read_text(file), old_text);
    }
    // The per-user folder, parents and all, is there exactly when it is used.
    QCOMPARE(fs::is_directory(user_), !beside_program);
    // Settings beside a program that passed its folder over are read until the first save.
    QCOMPARE(QString::fromStdString(quillmere::first_read_settings_dir(program_, *chosen).native()),
             QString::fromStdString((beside_program ? fs::path() : program_).native()));
}

void TestSettingsDir::no_per_user_folder_keeps_the_program_folder() {
    fs::permissions(program_, READ_ONLY);
    const std::optional<fs::path> chosen = choice_without_privileges(program_, fs::path());
    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(chosen->native()), QString::fromStdString(program_.native()));
}

// As root may write into /usr/bin: the package's folder still gets no settings file.
void TestSettingsDir::installed_program_keeps_files_per_user() {
    fs::permissions(program_, fs::perms::all);
    const fs::path chosen = quillmere::settings_dir(program_, user_, {"/usr/bin", program_});
    QCOMPARE(QString::fromStdString(chosen.native()), QString::fromStdString(user_.native()));
    QVERIFY(fs::is_directory(user_));
    QVERIFY(listing(program_).empty());
    // Another folder than the package's is chosen as before.
    QCOMPARE(
        QString::fromStdString(quillmere::settings_dir(program_, user_, {"/usr/bin"}).native()),
        QString::fromStdString(program_.native()));
    // Nothing of the package's folder is read as the user's either.
    QVERIFY(quillmere::first_read_settings_dir(program_, user_, {"/usr/bin", program_}).empty());
}

QTEST_GUILESS_MAIN(TestSettingsDir)
#include "test_settings_dir.moc"
