// Starts of the real program on one settings file and on two: the second start on a file in use
// brings the running window up and ends; a killed copy never blocks the next start.
#include "instance/claim_folder.h"
#include "instance/instance_names.h"
#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "settings/settings_map.h"
#include "support/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

using quillmere::claim_folder;
using quillmere::instance_names;
using namespace std::chrono_literals;

namespace {

// A copy of the program in a folder of its own, so that the settings file beside it is the
// test's.
struct ProgramCopy {
    // The folder goes, with its content, when the copy does. Declare a ProgramCopy before the
    // QProcess that runs from it: locals are destroyed in reverse order, so the process is killed
    // before its folder is removed.
    QTemporaryDir folder;
    QString program;

    bool make() {
        program = folder.filePath(QStringLiteral("quillmere"));
        return folder.isValid() && QFile::copy(QStringLiteral(QUILLMERE_BINARY), program) &&
               QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The lock and socket names are worked out from this path, so lock_owner() finds a copy's
    // claim only while the program keeps its settings under this same name.
    QString settings_file() const {
        return folder.filePath(QStringLiteral("deepseek_settings.json"));
    }
};

// A settings folder with an account and a DeepSeek server of the test's own, for the helper.
struct HelperFolder {
    QTemporaryDir dir;
    // Must stay declared before api, whose initializer asks it for a certificate: members are
    // built in the order of their declaration.
    quillmere::testing::LocalCertificateAuthority ca{"Quillmere second start test CA"};
    // The certificate covers both the name and the address, so a client can verify the server by
    // either.
    quillmere::testing::LoopbackHttpServer api{
        ca.issue_server_identity("DNS:localhost,IP:127.0.0.1")};

    bool make() {
        if (!dir.isValid()) {
            return false;
        }
        // The stream is a temporary and is flushed and closed at the end of the statement, so the
        // file is complete before a helper is started on it.
        std::ofstream(dir.filePath(QStringLiteral("ca.pem")).toStdString()) << ca.certificate_pem();
        std::ofstream(settings_file().toStdString()) << quillmere::SettingsMap{
            {"username", "ada"},
            {"token", "sk-second-start"},
            {"spend_allocation", 20.0},
            {"hermes_url", ""}}.dump();
        return true;
    }
    QString settings_file() const {
        // The size is passed along with the data, so the conversion does not depend on a
        // terminating null.
        return dir.filePath(
            QString::fromLatin1(quillmere::SETTINGS_FILE.data(),
                                static_cast<qsizetype>(quillmere::SETTINGS_FILE.size())));
    }
};

// A file that is missing or cannot be opened reads as empty, the same as an empty file. A
// comparison that must notice a file appearing needs a folder listing beside it.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kills without letting the program save or clean up, and does nothing to a process that has
// ended. Tests note whether a process ended by itself before they call this, since afterwards it
// is stopped either way, and they call it before the checks that may return early.
void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// The home folder as the user's account names it, whatever HOME says.
QString account_home() {
    // getpwuid() hands out storage that a later call may overwrite, so the path is copied into a
    // QString at once. An account without an entry gives an empty string.
    const passwd* account = ::getpwuid(::geteuid());
    return account != nullptr ? QFile::decodeName(account->pw_dir) : QString();
}

// Counts the descriptors as the entries of /proc/PID/fd. The System filter is needed because most
// links there that lead to sockets and pipes have no file behind them and would otherwise be left
// out.
int open_files(qint64 pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

// Sets only the soft limit: the current pair is read first so that the hard limit goes back
// unchanged. Descriptors already open above the new limit stay open; it is the next one asked for
// that fails. A limit above the hard one is refused and returns false.
bool limit_open_files(qint64 pid, rlim_t limit) {
    rlimit current{};
    if (::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, nullptr, &current) != 0) {
        return false;
    }
    current.rlim_cur = limit;
    return ::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, &current, nullptr) == 0;
}

// Connects `count` times to the socket and says nothing, holding the last `held` connections
// open, as a hostile local process would. A connection refused (nobody listens any more) counts
// as made.
void flood(const QString& server, int count, std::size_t held) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(server);
    // At most one byte less than the array is copied into the zeroed address, so the path always
    // ends in a null.
    std::memcpy(
        address.sun_path, path.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(path.size()), sizeof address.sun_path - 1));
    std::deque<int> open;
    QElapsedTimer clock;
    clock.start();
    // Only a made or refused connection advances the count, so the clock is what ends the loop
    // when the listener's queue stays full.
    for (int made = 0; made < count && clock.elapsed() < 60000;) {
        // Non-blocking, so that a full listen queue shows up as EAGAIN instead of holding
        // connect() until the listener takes a client.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (client < 0) {
            break;
        }
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            open.push_back(client);
            // Drops the oldest once there is one too many: with held at 2, the third connection
            // makes the size 3 and the first is closed.
            if (open.size() > held) {
                ::close(open.front());
                open.pop_front();
            }
            ++made;
            continue;
        }
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(client);
        // EAGAIN means the queue is full for now, so the attempt is repeated after the pause and
        // not counted. Other errors count: with nobody listening, 10000 attempts at 500
        // microseconds each are through in a little over 5 seconds instead of lasting the whole
        // minute.
        if (error != EAGAIN) {
            ++made;
        }
        ::usleep(500);
    }
    // The remaining connections end here, so whatever is started after the flood meets the state
    // it left behind, not clients still being added.
    for (const int client : open) {
        ::close(client);
    }
}

}  // namespace

// Runs the program as separate processes and judges them from outside: by the process id in the
// lock file, the windows on a private X server, the exit codes and the files left. A test usually
// waits until the first copy owns the lock before it starts the second, or the two would race for
// the claim. Each test has settings files of its own, hence claims of its own, while the X server
// and the folder for runtime and configuration are shared. Slots ending in _data supply the rows
// for the test of the same name.
class TestSecondStart : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this once before the tests and runs none of them if it fails, so they can rely
    // on the display and on both runtime folders.
    void initTestCase() {
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY(home_.isValid());
        for (const char* name : {"run", "other"}) {
            const QString runtime = home_.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(runtime));
            // A runtime folder is to be open to its owner alone, while mkpath() leaves the
            // permissions to the umask.
            QVERIFY(QFile::setPermissions(runtime,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    void a_second_start_brings_the_running_window_up() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        QFile seed(copy.settings_file());
        QVERIFY(seed.open(QIODevice::WriteOnly));
        // Both values are looked for again after the first copy has closed and saved, which shows
        // that they survived the second start.
        seed.write(R"({"spend_allocation": 33.0, "alert_threshold": 65})");
        seed.close();

        QProcess first;
        // Needs the real X platform, because the test looks at titles, stacking order and window
        // properties.
        start(first, copy, QStringLiteral("xcb"));
        // No credentials: the welcome box comes 600 ms after the window; it is closed first.
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                 20000);
        // The id is kept because later checks must be about this very window, not another one with
        // the same title.
        const std::optional<xcb_window_t> window =
            x_server_.shown_window(QStringLiteral("Quillmere"));
        QVERIFY(window);
        x_server_.send_close_request(
            *x_server_.shown_window(QStringLiteral("Welcome to Quillmere")));
        QTRY_VERIFY_WITH_TIMEOUT(!x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                 10000);

        // The user turned to another program. (Who gets the focus is the window manager's to
        // decide, and none runs here: the launch's startup id on the window is what it would
        // weigh.)
        const xcb_window_t cover = x_server_.cover_screen();
        // The cover has to be on top first; otherwise finding the window on top later would not
        // prove that it was raised.
        QTRY_COMPARE(x_server_.topmost_shown_window(), std::optional<xcb_window_t>(cover));
        // Taken once the first copy is up and its welcome box closed, so that what it writes while
        // starting is not blamed on the second start.
        const QByteArray settings_before = read_file(copy.settings_file());
        const QStringList files_before = QDir(copy.folder.path()).entryList(QDir::Files);

        // start() removes any inherited startup id from the first copy, so finding this one on the
        // first copy's window shows that it was passed from one process to the other.
        const QByteArray startup_id = "quillmere-test-launch_TIME4242";
        QProcess second;
        QElapsedTimer clock;
        clock.start();
        start(second, copy, QStringLiteral("xcb"), {{"DESKTOP_STARTUP_ID", startup_id}});
        // Noted before stop(), which would end a process that is still running and hide the
        // failure.
        const bool ended = second.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        stop(second);
        QVERIFY2(ended, "the second start kept running");
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        qInfo("the second start ended after %lld ms", static_cast<long long>(took));

        QTRY_COMPARE_WITH_TIMEOUT(x_server_.topmost_shown_window(),
                                  std::optional<xcb_window_t>(*window), 10000);
        // The window is raised and then given the id, both after the start was answered.
        QTRY_COMPARE_WITH_TIMEOUT(x_server_.property(*window, "_NET_STARTUP_ID"), startup_id,
                                  10000);
        QCOMPARE(first.state(), QProcess::Running);
        // The second start wrote nothing: no file beside the program changed or appeared.
        QCOMPARE(read_file(copy.settings_file()), settings_before);
        QCOMPARE(QDir(copy.folder.path()).entryList(QDir::Files), files_before);

        // A close request, not a kill, so that the program goes through its own shutdown and the
        // settings can be read back afterwards.
        x_server_.send_close_request(*window);
        const bool first_ended = first.waitForFinished(20000);
        stop(first);
        QVERIFY(first_ended);
        QCOMPARE(first.exitCode(), 0);
        // An unreadable or broken file gives an empty object, whose values read as 0, so the two
        // comparisons below fail on it too.
        const QJsonObject saved = QJsonDocument::fromJson(read_file(copy.settings_file())).object();
        QCOMPARE(saved.value(QStringLiteral("spend_allocation")).toDouble(), 33.0);
        QCOMPARE(saved.value(QStringLiteral("alert_threshold")).toInt(), 65);
    }

    void a_killed_copy_does_not_block_the_next_start() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        QProcess first;
        start(first, copy, QStringLiteral("offscreen"));
        // The process id in the lock file is the sign that the copy has got as far as its claim; a
        // started process alone does not say that.
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), first.processId(), 20000);
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        // Waiting also reaps the child. Until then its process id would still exist, and the lock
        // would not yet name a dead process.
        QVERIFY(first.waitForFinished(10000));

        QProcess next;
        start(next, copy, QStringLiteral("offscreen"));
        // The lock file must now carry the new process id. The old file still lying there would
        // name the killed copy, so this cannot pass without a takeover.
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), next.processId(), 20000);
        QCOMPARE(next.state(), QProcess::Running);
        stop(next);
    }

    // A copy that crashed left its lock file behind, and its process id has gone to a living
    // process of the same name (another copy, here): the next start runs all the same.
    void a_lock_naming_a_living_copy_does_not_block_the_next_start() {
        ProgramCopy living_copy;
        ProgramCopy crashed_copy;
        QVERIFY(living_copy.make());
        QVERIFY(crashed_copy.make());
        QProcess living;
        start(living, living_copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(living_copy), living.processId(), 20000);
        QProcess crashed;
        // Started and killed only to leave a genuine lock file at the path that belongs to
        // crashed_copy.
        start(crashed, crashed_copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(crashed_copy), crashed.processId(), 20000);
        ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(10000));
        const QString left_behind = lock_file(crashed_copy.settings_file());
        // Copied whole, so that the process id comes together with the other entries QLockFile
        // wrote for the living copy.
        const QByteArray naming_the_living = read_file(lock_file(living_copy.settings_file()));
        QFile rewritten(left_behind);
        // Truncated, so that no end of the old content remains when the new one is shorter.
        QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(rewritten.write(naming_the_living), naming_the_living.size());
        rewritten.close();
        // Confirms the setup: the crashed copy's lock can still be read and now names the living
        // process.
        QCOMPARE(lock_owner(crashed_copy), living.processId());

        QProcess next;
        start(next, crashed_copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(crashed_copy), next.processId(), 20000);
        // Read before the state check, so that a start that gave up reports its own reason.
        const QString errors = QString::fromLocal8Bit(next.readAllStandardError());
        QVERIFY2(next.state() == QProcess::Running, qPrintable(errors));
        // Taking over the lock that names it must not disturb the living copy, which owns a
        // different settings file.
        QCOMPARE(living.state(), QProcess::Running);
        stop(next);
        stop(living);
    }

    // A session manager restores the program with -session ID: the start comes up, and a
    // second one so started hands over to it.
    void a_start_from_a_restored_session_comes_up() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        const QStringList restored{QStringLiteral("-session"),
                                   QStringLiteral("10d4f2a6b7c8e9000000000001_17420")};
        QProcess first;
        // The runtime folder is the default one, spelled out only to reach the arguments parameter
        // behind it.
        start(first, copy, QStringLiteral("offscreen"), {}, QStringLiteral("run"), restored);
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), first.processId(), 20000);
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
        QProcess second;
        start(second, copy, QStringLiteral("offscreen"), {}, QStringLiteral("run"), restored);
        const bool ended = second.waitForFinished(30000);
        stop(second);
        QVERIFY2(ended, "a second window runs on the same settings file");
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
        stop(first);
    }

    void copies_in_two_folders_run_side_by_side() {
        ProgramCopy one;
        ProgramCopy two;
        QVERIFY(one.make());
        QVERIFY(two.make());
        QProcess first;
        QProcess second;
        // Both are started before either is waited for, so their starts overlap. They share the
        // runtime and configuration folders, which leaves the settings path as what keeps their
        // claims apart.
        start(first, one, QStringLiteral("offscreen"));
        start(second, two, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(one), first.processId(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(two), second.processId(), 20000);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
        stop(first);
        stop(second);
    }

    // Where the login session has no runtime folder, another local user who made
    // /tmp/quillmere-UID first (where claims once lived), as a folder, a file or a link, leaves
    // no start unguarded: a second start on the same settings file still hands over.
    void a_name_another_user_took_in_tmp_leaves_no_start_unguarded_data() {
        // A shell command that goes into the script below, where $5 is the path to be taken, such
        // as /tmp/quillmere-0 for root.
        QTest::addColumn<QString>("plant");
        QTest::newRow("folder") << QStringLiteral("mkdir \"$5\"");
        QTest::newRow("file") << QStringLiteral("touch \"$5\"");
        QTest::newRow("link") << QStringLiteral("ln -s /etc \"$5\"");
    }
    // A sleeping shell keeps a private mount namespace alive, and both copies are started into it
    // with nsenter. Inside, they see the planted name and a /tmp and home of their own; outside,
    // the test reaches the same files through the folders under world.
    void a_name_another_user_took_in_tmp_leaves_no_start_unguarded() {
        QFETCH(QString, plant);
        if (::geteuid() != 0) {
            QSKIP("needs root, for a mount namespace and a file of another user's");
        }
        // The namespace's own /tmp, /run/user and home folder, so that nothing real is touched.
        QTemporaryDir world;
        QVERIFY(world.isValid());
        const QString tmp = world.filePath(QStringLiteral("tmp"));
        const QString run_user = world.filePath(QStringLiteral("run-user"));
        const QString home = world.filePath(QStringLiteral("home"));
        for (const QString& folder : {tmp, run_user, home}) {
            QVERIFY(QDir().mkpath(folder));
        }
        // Set by hand because mkpath() obeys the umask: world-writable with the sticky bit, like a
        // real /tmp.
        QCOMPARE(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
        QCOMPARE(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        // The binary is placed here from outside and appears inside as /tmp/program/q once this
        // folder is mounted over /tmp.
        QVERIFY(QDir().mkpath(tmp + QStringLiteral("/program")));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), tmp + QStringLiteral("/program/q")));
        const QString taken = QStringLiteral("/tmp/quillmere-%1").arg(::geteuid());

        // The order in the script matters. /tmp is covered last because the folders to be mounted
        // usually lie under the real /tmp and would vanish from view; the name is planted after
        // that, so it lands in the private one. Private propagation keeps the mounts from reaching
        // the real system, and chown -h changes the owner of the link itself, not of /etc behind
        // it.
        QProcess inside;
        // The second "sh" is $0, so tmp, run_user, home, the account's home and the taken path are
        // $1 to $5. The exec makes sleep take over the process started here, so inside.processId()
        // stays a valid target for nsenter.
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("set -e; "
                                     "if [ -d /run/user ]; then mount --bind \"$2\" /run/user; fi; "
                                     "mount --bind \"$3\" \"$4\"; mount --bind \"$1\" /tmp; "
                                     "%1; chown -h nobody \"$5\"; echo ready; exec sleep 600")
                          .arg(plant),
                      QStringLiteral("sh"), tmp, run_user, home, account_home(), taken});
        // With set -e, a failed mount, plant or chown ends the script before it prints anything,
        // so the line "ready" vouches for the whole setup.
        QVERIFY(inside.waitForReadyRead(10000));
        QCOMPARE(inside.readAllStandardOutput(), QByteArray("ready\n"));
        // Has an environment of its own because the paths must hold inside the namespace. Without
        // XDG_RUNTIME_DIR the login session has no runtime folder, which is the case under test,
        // and the bus address leads nowhere so that the real session bus stays out of it.
        const auto start_inside = [&inside](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/tmp/config"));
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent"));
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
            environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral("nsenter"),
                          {QStringLiteral("--target"), QString::number(inside.processId()),
                           QStringLiteral("--mount"), QStringLiteral("--"),
                           QStringLiteral("/tmp/program/q")});
            return process.waitForStarted(10000);
        };
        QProcess first;
        QVERIFY(start_inside(first));
        // Its claim, in the home folder as the namespace shows it.
        const QString lock = instance_names(QStringLiteral("/tmp/program/deepseek_settings.json"),
                                            home + QStringLiteral("/.cache/Quillmere/claims"))
                                 .lock_file;
        // Each read empties the process's buffer, so the pieces are gathered here for the failure
        // message further down.
        QByteArray first_errors;
        // Claimed, or saying why it runs without a claim.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(lock) || !(first_errors += first.readAllStandardError()).isEmpty(),
            20000);
        QProcess second;
        QVERIFY(start_inside(second));
        const bool ended = second.waitForFinished(30000);
        const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
        stop(second);
        QVERIFY2(ended, first_errors.constData());
        QVERIFY2(second.exitCode() == 0, qPrintable(errors));
        QCOMPARE(first.state(), QProcess::Running);
        // The second start, on its way out, must not have removed the claim of the copy that still
        // runs.
        QVERIFY(QFileInfo::exists(lock));
        stop(first);
        // Last, because the sleeping process holds the namespace in which the first copy was
        // running.
        stop(inside);
    }

    // Whoever holds the file and accepts the connection but never answers: the start gives up,
    // says why, and ends.
    void a_hand_over_nobody_answers_ends_the_start() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        const auto names = instance_names(copy.settings_file(), claim_folder());
        // The test process plays the running copy itself: it is alive and holds the lock, so the
        // start cannot take the claim over as abandoned.
        QLockFile held(names.lock_file);
        // With 0, age alone never makes a lock stale for this object.
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        // The kernel completes a connection to a listening socket by itself. The test neither
        // takes it up nor writes to it, so the start gets a connection but no answer.
        QLocalServer silent;
        QVERIFY(silent.listen(names.server));

        QProcess start_;
        start(start_, copy, QStringLiteral("offscreen"));
        const bool ended = start_.waitForFinished(60000);
        stop(start_);
        QVERIFY2(ended, "the start waited on a silent hand-over for a minute");
        QCOMPARE(start_.exitStatus(), QProcess::NormalExit);
        // Tells giving up from a successful hand-over, which ends with 0.
        QCOMPARE(start_.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(start_.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("did not answer")), qPrintable(errors));
        // The folder began without a settings file, so one found here would have been written by a
        // start that never owned it.
        QVERIFY(!QFile::exists(copy.settings_file()));
    }

    // A local process floods the socket with connections that say nothing: the running copy
    // keeps few of them, listens again should it run out of files all the same, and the next
    // start is handed over.
    void a_flood_of_silent_connections_does_not_stop_the_hand_over_data() {
        QTest::addColumn<int>("spare_files");
        QTest::addColumn<int>("connections");
        // A desktop's usual limit of 1024 open files.
        QTest::newRow("ten thousand") << 0 << 10000;
        // Room for the held clients and a little more: the rest of the program needs files too.
        QTest::newRow("files nearly used up") << 24 << 2000;
    }
    // The limit is lowered only once the copy is up, so that its own startup is not what runs
    // short. Then come the flood and the second start, which must still be answered by the same
    // first copy.
    void a_flood_of_silent_connections_does_not_stop_the_hand_over() {
        QFETCH(int, spare_files);
        QFETCH(int, connections);
#ifdef QUILLMERE_ADDRESS_SANITIZER
        // The sanitizers' own files and checks leave the program no room at this limit.
        if (spare_files > 0) {
            QSKIP("too few spare files for a sanitized program");
        }
#endif
        ProgramCopy copy;
        QVERIFY(copy.make());
        QProcess first;
        start(first, copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), first.processId(), 20000);
        // Counted from what the copy has open now: with 40 files open and 24 to spare the limit
        // becomes 64. Zero spare files selects the fixed limit instead.
        const rlim_t limit = spare_files > 0
                                 ? static_cast<rlim_t>(open_files(first.processId()) + spare_files)
                                 : 1024;
        QVERIFY(limit_open_files(first.processId(), limit));

        flood(instance_names(copy.settings_file(), claim_folder()).server, connections, 1100);

        QProcess second;
        start(second, copy, QStringLiteral("offscreen"));
        const bool ended = second.waitForFinished(30000);
        stop(second);
        const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
        // QProcess learns of a child's end through events. Without this the first copy could have
        // died in the flood and still be reported as running.
        QCoreApplication::processEvents();
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
        QVERIFY2(ended, "the second start kept running");
        QVERIFY2(second.exitCode() == 0, qPrintable(errors));
        // Still the first copy's claim: the second start ended because it was answered, not after
        // taking the file over.
        QCOMPARE(lock_owner(copy), first.processId());
        stop(first);
    }

    // Whether XDG_RUNTIME_DIR is set, and to what, does not decide which copy owns the file.
    void one_settings_file_has_one_claim_whatever_the_environment_data() {
        QTest::addColumn<QString>("first_runtime");
        QTest::addColumn<QString>("second_runtime");
        QTest::newRow("set, then unset") << "run"
                                         << "";
        QTest::newRow("unset, then set") << ""
                                         << "run";
        QTest::newRow("two folders") << "run"
                                     << "other";
    }
    void one_settings_file_has_one_claim_whatever_the_environment() {
        QFETCH(QString, first_runtime);
        QFETCH(QString, second_runtime);
        ProgramCopy copy;
        QVERIFY(copy.make());
        QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("other"))));
        QProcess first;
        start(first, copy, QStringLiteral("offscreen"), {}, first_runtime);
        // Only when the first copy owns the claim is it settled which of the two has to give way.
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), first.processId(), 20000);

        QProcess second;
        start(second, copy, QStringLiteral("offscreen"), {}, second_runtime);
        const bool ended = second.waitForFinished(30000);
        stop(second);
        QVERIFY2(ended, "a second window runs on the same settings file");
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // The window closes while its refresh waits on the server, and the process takes a while
    // to end; a start made meanwhile never ends without a window.
    void a_start_while_a_copy_closes_comes_up_data() {
        // The delay between the close request and the next start, so that the start falls at
        // different moments of the shutdown.
        QTest::addColumn<int>("after_ms");
        QTest::newRow("at once") << 0;
        QTest::newRow("100 ms") << 100;
        QTest::newRow("300 ms") << 300;
    }
    void a_start_while_a_copy_closes_comes_up() {
        QFETCH(int, after_ms);
        HelperFolder folder;
        QVERIFY(folder.make());
        // The refresh waits on a handshake that never ends, which the end of the process must
        // abort and wait for.
        folder.api.hold_handshakes();
        QProcess closing;
        start_helper(closing, folder);
        // The close must come while the refresh is waiting on the server, so the test first sees a
        // connection pending there.
        QTRY_VERIFY_WITH_TIMEOUT(folder.api.settled_connection_count() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 20000);
        const std::optional<xcb_window_t> window =
            x_server_.shown_window(QStringLiteral("Quillmere"));

        x_server_.send_close_request(*window);
        QTest::qWait(after_ms);
        QProcess next;
        start_helper(next, folder);
        QTRY_COMPARE_WITH_TIMEOUT(closing.state(), QProcess::NotRunning, 20000);
        // The closing copy must end by itself despite the handshake that never completes; a crash
        // or a kill would show here.
        QCOMPARE(closing.exitStatus(), QProcess::NormalExit);
        QCOMPARE(closing.exitCode(), 0);

        // The new copy must own the claim, whether it started before or after the old one let go
        // of it.
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(folder.settings_file()), next.processId(), 20000);
        // The closing process is gone by now, so a window with this title belongs to the new copy.
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 20000);
        const QString errors = QString::fromLocal8Bit(next.readAllStandardError());
        QVERIFY2(next.state() == QProcess::Running, qPrintable(errors));
        stop(next);
    }

    // "Save & Fetch" holds the window's thread while it asks the service; a second start made
    // then is answered at once, and the window comes up once the check is over.
    void a_start_during_save_and_fetch_is_answered_at_once() {
        HelperFolder folder;
        QVERIFY(folder.make());
        // How long the answer to the check is held back, and so the limit under which the second
        // start has to end.
        constexpr auto check_takes = 6s;
        folder.api.answer("/v1/models", {200, "{}", check_takes});
        folder.api.answer("/user/balance",
                          {200, R"({"is_available":true,"balance_infos":[{"currency":"USD",)"
                                R"("total_balance":"10.00"}]})"});
        QProcess running;
        start_helper(running, folder);
        QTRY_VERIFY_WITH_TIMEOUT(!folder.api.requests().empty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 20000);
        const std::optional<xcb_window_t> window =
            x_server_.shown_window(QStringLiteral("Quillmere"));
        const xcb_window_t cover = x_server_.cover_screen();
        QTRY_COMPARE(x_server_.topmost_shown_window(), std::optional<xcb_window_t>(cover));

        // Requests made while the helper came up are already counted, so only a growing number
        // shows that the check has begun.
        const std::size_t before = folder.api.requests().size();
        // The helper is told over its standard input to save.
        running.write("save\n");
        QTRY_VERIFY_WITH_TIMEOUT(folder.api.requests().size() > before, 20000);
        QElapsedTimer checking;
        // Started once the request has arrived: a second start that had to wait for the held
        // answer would take about 6000 ms and fail the comparison below.
        checking.start();

        const QByteArray startup_id = "quillmere-busy-launch_TIME4343";
        QProcess second;
        start_helper(second, folder, startup_id);
        const bool ended = second.waitForFinished(30000);
        const qint64 took = checking.elapsed();
        stop(second);
        const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(ended, "the second start kept running");
        QVERIFY2(second.exitCode() == 0, qPrintable(errors));
        QVERIFY2(took < std::chrono::milliseconds(check_takes).count(),
                 qPrintable(QString::number(took)));

        // The window's thread is busy until the check is over, so the id and the raising may
        // arrive seconds after the second start has ended; hence the long wait.
        QTRY_COMPARE_WITH_TIMEOUT(x_server_.property(*window, "_NET_STARTUP_ID"), startup_id,
                                  20000);
        QTRY_COMPARE_WITH_TIMEOUT(x_server_.topmost_shown_window(),
                                  std::optional<xcb_window_t>(*window), 10000);
        QCOMPARE(running.state(), QProcess::Running);
        stop(running);
    }

  private:
    // Returns once the process runs, not once the program is ready, so callers wait for its lock
    // or its window. An empty runtime name removes XDG_RUNTIME_DIR; any other is a folder under
    // home_.
    void start(QProcess& process, const ProgramCopy& copy, const QString& platform,
               const QList<QPair<const char*, QByteArray>>& extra = {},
               const QString& runtime = QStringLiteral("run"), const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (runtime.isEmpty()) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(runtime));
        }
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        // Ids inherited from whatever launched the tests would pass for this start's own. They are
        // removed before extra is applied, so that a test can still set one.
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        for (const auto& [name, value] : extra) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        }
        process.setProcessEnvironment(environment);
        process.start(copy.program, arguments);
        QVERIFY(process.waitForStarted(10000));
    }

    // Like start(), but for the helper, which gets its settings folder, the server's address and
    // the certificate to trust as arguments. XDG_RUNTIME_DIR is left as inherited.
    void start_helper(QProcess& process, HelperFolder& folder, const QByteArray& startup_id = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        if (!startup_id.isEmpty()) {
            environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                               QString::fromLatin1(startup_id));
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CLAIMED_WINDOW_HELPER),
                      {folder.dir.path(), QString::fromStdString(folder.api.base_url()),
                       folder.dir.filePath(QStringLiteral("ca.pem"))});
        QVERIFY(process.waitForStarted(10000));
    }

    qint64 lock_owner(const ProgramCopy& copy) const {
        return lock_owner(copy.settings_file());
    }
    static QString lock_file(const QString& settings_file) {
        // The test works out the path itself, with its own environment. It meets the program's
        // lock only because the claim folder does not depend on the runtime folder given to the
        // program.
        return instance_names(settings_file, claim_folder()).lock_file;
    }
    // Reads the lock file without trying to lock it, so polling never takes or removes a claim.
    // Returns 0 when there is no readable lock; no started process has that id, so a waiting
    // comparison simply goes on.
    static qint64 lock_owner(const QString& settings_file) {
        QLockFile lock(lock_file(settings_file));
        qint64 pid = 0;
        return lock.getLockInfo(&pid, nullptr, nullptr) ? pid : 0;
    }

    // One display serves all tests and windows are found by title, so a copy left running on it by
    // one test could be mistaken for the next test's window.
    PrivateXServer x_server_;
    // Holds the runtime folders and the configuration folder given to the started programs, in
    // place of the user's own.
    QTemporaryDir home_;
};

// A core application is enough: the windows belong to the started processes, while QProcess and
// the waiting checks still need an event loop.
QTEST_GUILESS_MAIN(TestSecondStart)
#include "test_second_start.moc"
