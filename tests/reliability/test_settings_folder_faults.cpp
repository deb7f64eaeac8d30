// Saves that the file system refuses: a folder made read-only while the window runs, and a disk
// that is full (a file-size limit). The window must go on without a word, keep every setting in
// memory, keep the old file whole, and write the settings once the fault is gone.

#include "history/spend_history.h"
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/file_size_limit.h"
#include "support/permission_checks_for_root.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The fault of one row, from construction to destruction.
class SaveFault {
  public:
    SaveFault(const QString& kind, const std::filesystem::path& folder) : folder_(folder) {
        if (kind == "disk full") {
            limit_ = std::make_unique<FileSizeLimit>(512);
            return;
        }
        chmod(folder_.c_str(), 0555);
        if (kind == "read-only folder and file") {
            chmod((folder_ / SETTINGS_FILE).c_str(), 0444);
        }
    }
    ~SaveFault() {
        limit_.reset();
        chmod(folder_.c_str(), 0755);
        chmod((folder_ / SETTINGS_FILE).c_str(), 0644);
    }
    SaveFault(const SaveFault&) = delete;
    SaveFault& operator=(const SaveFault&) = delete;

  private:
    std::filesystem::path folder_;
    std::unique_ptr<FileSizeLimit> limit_;
};

}  // namespace

class TestSettingsFolderFaults : public QObject {
    Q_OBJECT
  private slots:
    void refused_saves_lose_nothing_data();
    void refused_saves_lose_nothing();
};

void TestSettingsFolderFaults::refused_saves_lose_nothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("lands");
    // The file itself can still be rewritten in place.
    QTest::newRow("read-only folder") << "read-only folder" << true;
    QTest::newRow("read-only folder and file") << "read-only folder and file" << false;
    QTest::newRow("disk full") << "disk full" << false;
}

void TestSettingsFolderFaults::refused_saves_lose_nothing() {
    QFETCH(QString, fault);
    QFETCH(bool, lands);
    // Before the window starts the thread that writes its files; the folder stays writable to
    // its owner until a fault takes that away.
    const PermissionChecksForRoot checks;
    WindowFixture fixture;
    Quillmere& window = start_idle(fixture);
    // The history file is read on a thread of its own; the start-up reading is written once it
    // has been, before the fault.
    CompanionProbe(WindowProbe(window).companion()).wait_for_history();
    const std::string before = fixture.read_settings_file();
    QVERIFY(!before.empty());
    // Far beyond the file-size limit.
    const std::string name(3000, 'n');
    // Typed into the form before the fault; the save button saves it.
    QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
    auto* user_entry = find<QLineEdit>(window, "user_entry");
    QTest::keyClick(user_entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(user_entry, QString::fromStdString(name));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    {
        const SaveFault active(fault, fixture.dir.path().toStdString());
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        // The refresh that follows the save, applied.
        fixture.finish_refreshes();
        // The periodic refresh still fires, and its result saves once more.
        fixture.timers->advance(30000);
        fixture.finish_refreshes();
        QVERIFY(WindowProbe(window)._auto_after().has_value());
        QTRY_VERIFY(ticks >= 5);

        QVERIFY(WindowProbe(window).settings()["username"] == name);
        if (lands) {
            QVERIFY(SettingsMap::parse(fixture.read_settings_file())["username"] == name);
        } else {
            QCOMPARE(fixture.read_settings_file(), before);
        }
        QVERIFY(fixture.boxes->boxes.empty());
    }
    // No temporary file is left behind; the balance history lives beside the settings.
    QCOMPARE(
        QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QString::fromLatin1(HISTORY_FILE), QString::fromUtf8(SETTINGS_FILE.data())}));

    window.save_settings();
    QVERIFY(SettingsMap::parse(fixture.read_settings_file())["username"] == name);
}

QTEST_MAIN(TestSettingsFolderFaults)
#include "test_settings_folder_faults.moc"
