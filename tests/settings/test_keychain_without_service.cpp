// The keychain store on a session bus where no secret service answers. QUILLMERE_TEST_BUS picks
// the bus: "empty" (default) a private bus daemon that offers no services, "silent" a socket
// that takes the connection and never answers, "missing" an address with nothing behind it.

#include "settings/keychain_credential_store.h"
#include "settings/settings_store.h"
#include "support/serviceless_bus.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

constexpr auto SHORT_TIMEOUT = 400ms;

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
    void waiting_call_runs_no_ui_timer_data();
    void waiting_call_runs_no_ui_timer();
    void settings_keep_working_without_the_store();

  private:
    QTemporaryDir dir_;
    QByteArray kind_;
    int silent_ = -1;
};

void TestKeychainWithoutService::initTestCase() {
    QVERIFY(dir_.isValid());
    kind_ = qgetenv("QUILLMERE_TEST_BUS");
    const QString socket = dir_.filePath("bus");
    QString address = "unix:path=" + socket;
    qunsetenv("DISPLAY");  // no autolaunch of a bus of its own

    if (kind_ == "silent") {
        silent_ = listen_silently(socket);
        QVERIFY(silent_ >= 0);
    } else if (kind_ == "missing") {
        // Nothing listens at the socket path.
    } else {
        // GIO ends a process whose session bus closes, and the keychain thread would take that
        // news at once: this daemon outlasts every call.
        address = quillmere::testing::start_serviceless_bus(dir_.path());
        QVERIFY(!address.isEmpty());
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
}

void TestKeychainWithoutService::cleanupTestCase() {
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

void TestKeychainWithoutService::waiting_call_runs_no_ui_timer_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("erase") << "erase";
}

// The window saves its settings from timer and result handlers; one of them running inside
// another's save could overwrite newer settings with older ones.
void TestKeychainWithoutService::waiting_call_runs_no_ui_timer() {
    if (kind_ != "silent") {
        QSKIP("only a bus that never answers holds a call for its whole time-out");
    }
    QFETCH(QString, call);
    KeychainCredentialStore store("Quillmere test", "deepseek-api-token", SHORT_TIMEOUT);
    int ticks = 0;
    QTimer ui_timer;
    ui_timer.setInterval(10ms);
    connect(&ui_timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ui_timer.start();

    QElapsedTimer clock;
    clock.start();
    Status status = Status::ok;
    if (call == "read") {
        status = store.read_token().status;
    } else {
        status = store.write_token(call == "write" ? "sk-1" : "");
    }
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(ticks, 0);
    QCOMPARE(status, Status::unavailable);
    QVERIFY2(elapsed >= SHORT_TIMEOUT.count() * 9 / 10 && elapsed < SHORT_TIMEOUT.count() + 1000,
             qPrintable(QString::number(elapsed)));
    QTRY_VERIFY(ticks > 0);  // the timer was live all along, and runs once the call is over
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
    store.wait_for_writes();
    QVERIFY(store.take_token_not_remembered_notice());
    QFile file(folder.filePath(QString::fromUtf8(quillmere::SETTINGS_FILE.data())));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\"username\": \"ana\""));
    QVERIFY(!text.contains("sk-typed"));
}

QTEST_GUILESS_MAIN(TestKeychainWithoutService)
#include "test_keychain_without_service.moc"
