// The keychain store on a session bus where no secret service answers. QUILLMERE_TEST_BUS picks
// the bus: "empty" (default) a private bus daemon that offers no services, "silent" a socket
// that takes the connection and never answers, "missing" an address with nothing behind it.

#include "settings/keychain_credential_store.h"
#include "settings/settings_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

using quillmere::CredentialStore;
using quillmere::KeychainCredentialStore;
using Status = CredentialStore::Status;
using namespace std::chrono_literals;

namespace {

constexpr auto SHORT_TIMEOUT = 1500ms;

// A session bus that offers no services at all, not even activatable ones.
const char* BUS_CONFIG =
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\"/>\n"
    "    <allow receive_sender=\"*\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// A socket that queues connections and never reads from them.
int listen_silently(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        return -1;
    }
    return fd;
}

}  // namespace

class TestKeychainWithoutService : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void every_call_reports_unavailable_in_time();
    void settings_keep_working_without_the_store();

  private:
    QTemporaryDir dir_;
    QProcess bus_;
    int silent_ = -1;
};

void TestKeychainWithoutService::initTestCase() {
    QVERIFY(dir_.isValid());
    const QByteArray kind = qgetenv("QUILLMERE_TEST_BUS");
    const QString socket = dir_.filePath("bus");
    qunsetenv("DISPLAY");  // no autolaunch of a bus of its own

    if (kind == "silent") {
        silent_ = listen_silently(socket);
        QVERIFY(silent_ >= 0);
    } else if (kind == "missing") {
        // Nothing listens at the socket path.
    } else {
        const QString config_path = dir_.filePath("bus.conf");
        QFile config(config_path);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QString::fromUtf8(BUS_CONFIG).arg(socket).toUtf8());
        config.close();
        bus_.start("dbus-daemon", {"--nofork", "--config-file=" + config_path, "--print-address"});
        QVERIFY(bus_.waitForStarted());
        QVERIFY(bus_.waitForReadyRead(10000));
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());
}

void TestKeychainWithoutService::cleanupTestCase() {
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        bus_.waitForFinished(5000);
    }
    if (silent_ >= 0) {
        close(silent_);
    }
}

void TestKeychainWithoutService::every_call_reports_unavailable_in_time() {
    KeychainCredentialStore store("Quillmere test", "deepseek-api-token", SHORT_TIMEOUT);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(store.read_token().status, Status::unavailable);
    QCOMPARE(store.write_token("sk-1"), Status::unavailable);
    QCOMPARE(store.write_token(""), Status::unavailable);
    // Three calls bounded by the short time-out, far below the default one.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

void TestKeychainWithoutService::settings_keep_working_without_the_store() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    quillmere::SettingsStore store(folder.path().toStdString(),
                                   std::make_shared<KeychainCredentialStore>(
                                       "Quillmere test", "deepseek-api-token", SHORT_TIMEOUT));
    auto settings = store.load_settings();
    settings["username"] = "ana";
    settings["token"] = "sk-typed";
    store.save_settings(settings);
    QVERIFY(store.take_token_not_remembered_notice());
    QFile file(folder.filePath(QString::fromUtf8(quillmere::SETTINGS_FILE.data())));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\"username\": \"ana\""));
    QVERIFY(!text.contains("sk-typed"));
}

QTEST_GUILESS_MAIN(TestKeychainWithoutService)
#include "test_keychain_without_service.moc"
