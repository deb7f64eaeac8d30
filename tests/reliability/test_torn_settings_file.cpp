// Kills a process in the middle of saving the settings, again and again, and checks that the file
// it leaves is always one whole version: never empty, never cut short, never a mix of two. Where
// the folder takes no new file and saves rewrite the file in place, a kill may cut the file short,
// and the next start must still read one whole version.

#include "reliability/settings_versions.h"
#include "settings/settings_json.h"
#include "settings/settings_store.h"
#include "support/file_text.h"

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

constexpr int KILLS = 250;
// Long enough for several saves of the longest version to start and end.
constexpr int LONGEST_DELAY_US = 20000;
// Each save in place writes its long version twice, with a sync to disk after each.
constexpr int KILLS_IN_PLACE = 100;
constexpr int LONGEST_DELAY_IN_PLACE_US = 300000;

// The exact bytes the program's save writes for each version.
std::vector<std::string> saved_bytes_of_each_version(
    const std::vector<SettingsMap>& versions = settings_versions()) {
    QTemporaryDir folder;
    SettingsStore store(folder.path().toStdString(), nullptr);
    std::vector<std::string> bytes;
    for (const auto& version : versions) {
        store.save_settings(version);
        store.wait_for_writes();
        bytes.push_back(read_file(store.file_path()));
    }
    return bytes;
}

// Starts the save loop with `arguments` and kills it once it has been saving for `delay`; what
// went wrong, or nothing.
QString kill_while_saving(const QStringList& arguments, std::chrono::microseconds delay) {
    QProcess saver;
    saver.start(QStringLiteral(SAVE_LOOP), arguments);
    if (!saver.waitForReadyRead(20000)) {
        return saver.errorString();
    }
    std::this_thread::sleep_for(delay);
    if (::kill(static_cast<pid_t>(saver.processId()), SIGKILL) != 0) {
        return QStringLiteral("the saver could not be killed");
    }
    if (!saver.waitForFinished(20000) || saver.exitStatus() != QProcess::CrashExit) {
        return QStringLiteral("the saver did not end by the kill");
    }
    return {};
}

// Where a kill left something wrong: which kill, the seed that repeats the run, the file's size.
QByteArray kill_report(int kill_number, unsigned seed, const char* what, std::size_t size) {
    return QByteArray("kill ") + QByteArray::number(kill_number) + " (seed " +
           QByteArray::number(seed) + "), " + what +
           QByteArray::number(static_cast<qulonglong>(size)) + " bytes";
}

}  // namespace

class TestTornSettingsFile : public QObject {
    Q_OBJECT
  private slots:
    void killed_save_leaves_one_whole_version();
    void killed_save_in_place_leaves_one_whole_version_to_read();
};

void TestTornSettingsFile::killed_save_leaves_one_whole_version() {
    const std::vector<std::string> versions = saved_bytes_of_each_version();
    for (std::size_t i = 1; i < versions.size(); ++i) {
        QVERIFY(versions[i] != versions[i - 1]);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / SETTINGS_FILE;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, LONGEST_DELAY_US);
    std::map<std::size_t, int> seen;  // version index -> kills that left it

    for (int kill_number = 0; kill_number < KILLS; ++kill_number) {
        const QString failed =
            kill_while_saving({folder.path()}, std::chrono::microseconds(delay_us(random)));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        const std::string left = read_file(file);
        const auto match = std::find(versions.begin(), versions.end(), left);
        const QByteArray where = kill_report(kill_number, seed, "", left.size());
        QVERIFY2(match != versions.end(), where.constData());
        QVERIFY2(parse_settings_text(left).has_value(), where.constData());
        ++seen[static_cast<std::size_t>(match - versions.begin())];
    }
    // Kills that all fell on the first save would prove nothing about later ones.
    QVERIFY2(seen.size() >= 2, "every kill left the same version");
    qInfo("%d kills, none left a torn file; versions left: %d of %d", KILLS,
          static_cast<int>(seen.size()), static_cast<int>(versions.size()));

    // The next start clears away the temporary files of the saves that the kills cut short.
    const auto left_beside = [&folder] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    qInfo("files left beside the settings file: %d", static_cast<int>(left_beside().size() - 1));
    SettingsStore next(file.parent_path(), nullptr);
    next.load_settings();
    QCOMPARE(left_beside(),
             QStringList{QString::fromLatin1(SETTINGS_FILE.data(), SETTINGS_FILE.size())});
}

void TestTornSettingsFile::killed_save_in_place_leaves_one_whole_version_to_read() {
    const std::vector<std::string> versions =
        saved_bytes_of_each_version(settings_versions(IN_PLACE_LONGEST));
    QTemporaryDir folder;
    QTemporaryDir copies;
    QVERIFY(folder.isValid() && copies.isValid());
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / SETTINGS_FILE;
    write_file(file, versions[0]);
    QCOMPARE(::chmod(file.c_str(), 0600), 0);
    struct stat before {};
    QCOMPARE(::stat(file.c_str(), &before), 0);
    // The saver takes no new file here; the file stays writable.
    const QByteArray folder_name = QFile::encodeName(folder.path());
    QCOMPARE(::chmod(folder_name.constData(), 0555), 0);
    const std::shared_ptr<void> writable_again(
        nullptr, [&](void*) { ::chmod(folder_name.constData(), 0755); });
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, LONGEST_DELAY_IN_PLACE_US);
    std::map<std::size_t, int> seen;  // version index -> kills after which the next start read it
    int cut_short = 0;                // kills that left the file itself no whole version

    for (int kill_number = 0; kill_number < KILLS_IN_PLACE; ++kill_number) {
        const QString failed = kill_while_saving({folder.path(), copies.path()},
                                                 std::chrono::microseconds(delay_us(random)));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        const std::string left = read_file(file);
        if (std::find(versions.begin(), versions.end(), left) == versions.end()) {
            ++cut_short;
        }
        // What the next start reads.
        SettingsStore next(file.parent_path(), nullptr);
        next.keep_in_place_copies_in(copies.path().toStdString());
        const std::string read = serialise_settings(next.load_settings());
        const auto match = std::find(versions.begin(), versions.end(), read);
        const QByteArray where = kill_report(kill_number, seed, "file of ", left.size());
        QVERIFY2(match != versions.end(), where.constData());
        ++seen[static_cast<std::size_t>(match - versions.begin())];
        struct stat after {};
        QCOMPARE(::stat(file.c_str(), &after), 0);
        QVERIFY2(after.st_ino == before.st_ino, "the file was replaced, not rewritten in place");
    }
    QVERIFY2(seen.size() >= 2, "every kill left the same version");
    qInfo(
        "%d kills in place, %d cut the file short, the next start read a whole version each "
        "time; versions read: %d of %d",
        KILLS_IN_PLACE, cut_short, static_cast<int>(seen.size()),
        static_cast<int>(versions.size()));
}

QTEST_GUILESS_MAIN(TestTornSettingsFile)
#include "test_torn_settings_file.moc"
