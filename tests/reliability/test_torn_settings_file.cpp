// Kills a process in the middle of saving the settings, again and again, and checks that the file
// it leaves is always one whole version: never empty, never cut short, never a mix of two.

#include "reliability/settings_versions.h"
#include "settings/settings_json.h"
#include "settings/settings_store.h"
#include "support/file_text.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

constexpr int KILLS = 250;
// Long enough for several saves of the longest version to start and end.
constexpr int LONGEST_DELAY_US = 20000;

// The exact bytes the program's save writes for each version.
std::vector<std::string> saved_bytes_of_each_version() {
    QTemporaryDir folder;
    SettingsStore store(folder.path().toStdString(), nullptr);
    std::vector<std::string> bytes;
    for (const auto& version : settings_versions()) {
        store.save_settings(version);
        store.wait_for_writes();
        bytes.push_back(read_file(store.file_path()));
    }
    return bytes;
}

}  // namespace

class TestTornSettingsFile : public QObject {
    Q_OBJECT
  private slots:
    void killed_save_leaves_one_whole_version();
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
        QProcess saver;
        saver.start(QStringLiteral(SAVE_LOOP), {folder.path()});
        QVERIFY2(saver.waitForReadyRead(20000), qPrintable(saver.errorString()));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        QCOMPARE(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(20000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        const std::string left = read_file(file);
        const auto match = std::find(versions.begin(), versions.end(), left);
        const QByteArray where = QByteArray("kill ") + QByteArray::number(kill_number) + " (seed " +
                                 QByteArray::number(seed) + "), " +
                                 QByteArray::number(static_cast<qulonglong>(left.size())) +
                                 " bytes";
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

QTEST_GUILESS_MAIN(TestTornSettingsFile)
#include "test_torn_settings_file.moc"
