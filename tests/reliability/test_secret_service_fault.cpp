// The secret service dies while the window runs. The test starts a session bus and a keyring of
// its own (the session's keyring and other tests are left alone), lets the window move its token
// into that keyring, kills the keyring, and saves a new token: the save must end within the
// store's time-out, keep the token out of the file, and leave the window running.

#include "refresh/refresh_test_settings.h"
#include "settings/keychain_credential_store.h"
#include "settings/settings_store.h"
#include "support/fake_browser_opener.h"
#include "support/fake_service_client.h"
#include "support/fake_ui_timers.h"
#include "support/fake_wall_clock.h"
#include "support/file_text.h"
#include "support/recording_message_boxes.h"
#include "support/serviceless_bus.h"
#include "support/window_probe.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>

using namespace quillmere;
using namespace quillmere::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto STORE_TIMEOUT = 5s;
const std::string SERVICE = "Quillmere fault test";
const std::string KEY = "deepseek-api-token";
const std::string FIRST_TOKEN = "sk-first-7d1e9b";
const std::string SECOND_TOKEN = "sk-second-c40a2f";

// Outlives the test object, as the bus does: GIO ends a process whose session bus goes away,
// and a child's QProcess would stop it when deleted. The kernel ends it with this process.
QProcess* keyring = nullptr;

// A child that ends with this process at the latest.
QProcess* new_child() {
    auto* child = new QProcess;
    child->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return child;
}

bool secret_service_owned(const QProcessEnvironment& env) {
    QProcess ask;
    ask.setProcessEnvironment(env);
    ask.start("dbus-send",
              {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
    return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
}

}  // namespace

class TestSecretServiceFault : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void save_after_the_keyringdied();

  private:
    QTemporaryDir home_;
};

void TestSecretServiceFault::initTestCase() {
    QVERIFY(home_.isValid());
    const QString bus = start_serviceless_bus(home_.path());
    QVERIFY(!bus.isEmpty());

    QDir(home_.path()).mkpath("run");
    QFile::setPermissions(home_.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("HOME", home_.path());
    env.insert("XDG_DATA_HOME", home_.filePath("share"));
    env.insert("XDG_RUNTIME_DIR", home_.filePath("run"));
    keyring = new_child();
    keyring->setProcessEnvironment(env);
    keyring->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    QVERIFY(keyring->waitForStarted());
    // Any password creates and unlocks the login keyring; an empty line will do.
    keyring->write("\n");
    keyring->closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(secret_service_owned(env), 20000);

    // Before this process's first bus connection, which stays with it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
    qunsetenv("DISPLAY");
}

void TestSecretServiceFault::save_after_the_keyringdied() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    write_file(std::filesystem::path(folder.path().toStdString()) / SETTINGS_FILE,
               configured_settings({{"token", FIRST_TOKEN}}).dump());
    auto keychain = std::make_shared<KeychainCredentialStore>(SERVICE, KEY, STORE_TIMEOUT);
    auto store = std::make_shared<SettingsStore>(folder.path().toStdString(), keychain);
    auto timers = std::make_shared<FakeUiTimers>();
    auto boxes = std::make_shared<RecordingMessageBoxes>();
    auto service = std::make_shared<FakeServiceClient>();
    service->set_balance({true, "Valid", 12.5, "USD"});
    WindowSeams seams;
    seams.timers = timers;
    seams.boxes = boxes;
    seams.clock = std::make_shared<FakeWallClock>();
    seams.browser = std::make_shared<FakeBrowserOpener>();
    seams.service = service;
    seams.store = store;
    seams.workers = std::make_shared<RefreshWorkers>();
    Quillmere window(seams);
    window.show();
    QVERIFY(seams.workers->join_all_for(10s));
    timers->advance(100);

    // The start-up refresh saved: the token from the file moved into the live keyring.
    QCOMPARE(keychain->read_token().token, FIRST_TOKEN);
    store->wait_for_writes();
    QVERIFY(read_file(store->file_path()).find(FIRST_TOKEN) == std::string::npos);

    QVERIFY(::kill(static_cast<pid_t>(keyring->processId()), SIGKILL) == 0);
    QVERIFY(keyring->waitForFinished(10000));

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    // Another account typed into the form; its save asks the dead store.
    QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
    const auto type_over = [&window](const char* entry, const std::string& text) {
        auto* field = find<QLineEdit>(window, entry);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromStdString(text));
    };
    type_over("user_entry", "bea");
    type_over("token_entry", SECOND_TOKEN);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
    const qint64 elapsed = clock.elapsed();
    // The refresh that follows a save is applied before the periodic one comes.
    QVERIFY(seams.workers->join_all_for(10s));
    timers->advance(100);

    QVERIFY2(elapsed < std::chrono::milliseconds(STORE_TIMEOUT).count() + 2000,
             qPrintable(QString::number(elapsed)));
    store->wait_for_writes();
    const std::string file = read_file(store->file_path());
    QVERIFY(SettingsMap::parse(file)["username"] == "bea");
    QVERIFY(file.find(FIRST_TOKEN) == std::string::npos);
    QVERIFY(file.find(SECOND_TOKEN) == std::string::npos);
    QVERIFY(store->token_in_memory_only());
    QVERIFY(WindowProbe(window).settings()["token"] == SECOND_TOKEN);
    QCOMPARE(boxes->boxes.size(), std::size_t{1});
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("Token not remembered"));

    // The window goes on: the periodic refresh runs and saves again, without waiting on the
    // dead store a second time.
    timers->advance(30000);
    QVERIFY(seams.workers->join_all_for(10s));
    clock.restart();
    timers->advance(100);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(WindowProbe(window)._auto_after().has_value());
    store->wait_for_writes();
    QVERIFY(read_file(store->file_path()).find(SECOND_TOKEN) == std::string::npos);
    QTRY_VERIFY(ticks >= 5);
    service->abort_transfers();
}

QTEST_MAIN(TestSecretServiceFault)
#include "test_secret_service_fault.moc"
