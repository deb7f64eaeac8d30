// Starts of the real program on one settings file and on two: the second start on a file in use
// brings the running window up and ends; a killed copy never blocks the next start.
#include "instance/instance_names.h"
#include "support/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <csignal>

using quillmere::instance_names;

namespace {

// A copy of the program in a folder of its own, so that the settings file beside it is the
// test's.
struct ProgramCopy {
    QTemporaryDir folder;
    QString program;

    bool make() {
        program = folder.filePath(QStringLiteral("quillmere"));
        return folder.isValid() && QFile::copy(QStringLiteral(QUILLMERE_BINARY), program) &&
               QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    }
    QString settings_file() const {
        return folder.filePath(QStringLiteral("deepseek_settings.json"));
    }
};

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

}  // namespace

class TestSecondStart : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY(home_.isValid());
        runtime_ = home_.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime_));
        QVERIFY(QFile::setPermissions(runtime_,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void a_second_start_brings_the_running_window_up() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        QFile seed(copy.settings_file());
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(R"({"spend_allocation": 33.0, "alert_threshold": 65})");
        seed.close();

        QProcess first;
        start(first, copy, QStringLiteral("xcb"));
        // No credentials: the welcome box comes 600 ms after the window; it is closed first.
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                 20000);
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
        QTRY_COMPARE(x_server_.topmost_shown_window(), std::optional<xcb_window_t>(cover));
        const QByteArray settings_before = read_file(copy.settings_file());
        const QStringList files_before = QDir(copy.folder.path()).entryList(QDir::Files);

        const QByteArray startup_id = "quillmere-test-launch_TIME4242";
        QProcess second;
        QElapsedTimer clock;
        clock.start();
        start(second, copy, QStringLiteral("xcb"), {{"DESKTOP_STARTUP_ID", startup_id}});
        const bool ended = second.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        stop(second);
        QVERIFY2(ended, "the second start kept running");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        qInfo("the second start ended after %lld ms", static_cast<long long>(took));

        QTRY_COMPARE_WITH_TIMEOUT(x_server_.topmost_shown_window(),
                                  std::optional<xcb_window_t>(*window), 10000);
        QCOMPARE(x_server_.property(*window, "_NET_STARTUP_ID"), startup_id);
        QCOMPARE(first.state(), QProcess::Running);
        // The second start wrote nothing: no file beside the program changed or appeared.
        QCOMPARE(read_file(copy.settings_file()), settings_before);
        QCOMPARE(QDir(copy.folder.path()).entryList(QDir::Files), files_before);

        x_server_.send_close_request(*window);
        const bool first_ended = first.waitForFinished(20000);
        stop(first);
        QVERIFY(first_ended);
        QCOMPARE(first.exitCode(), 0);
        const QJsonObject saved = QJsonDocument::fromJson(read_file(copy.settings_file())).object();
        QCOMPARE(saved.value(QStringLiteral("spend_allocation")).toDouble(), 33.0);
        QCOMPARE(saved.value(QStringLiteral("alert_threshold")).toInt(), 65);
    }

    void a_killed_copy_does_not_block_the_next_start() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        QProcess first;
        start(first, copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), first.processId(), 20000);
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(10000));

        QProcess next;
        start(next, copy, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(copy), next.processId(), 20000);
        QCOMPARE(next.state(), QProcess::Running);
        stop(next);
    }

    void copies_in_two_folders_run_side_by_side() {
        ProgramCopy one;
        ProgramCopy two;
        QVERIFY(one.make());
        QVERIFY(two.make());
        QProcess first;
        QProcess second;
        start(first, one, QStringLiteral("offscreen"));
        start(second, two, QStringLiteral("offscreen"));
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(one), first.processId(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lock_owner(two), second.processId(), 20000);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
        stop(first);
        stop(second);
    }

    // Whoever holds the file and accepts the connection but never answers: the start gives up,
    // says why, and ends.
    void a_hand_over_nobody_answers_ends_the_start() {
        ProgramCopy copy;
        QVERIFY(copy.make());
        const auto names = instance_names(copy.settings_file(), runtime_);
        QLockFile held(names.lock_file);
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        QLocalServer silent;
        QVERIFY(silent.listen(names.server));

        QProcess start_;
        start(start_, copy, QStringLiteral("offscreen"));
        const bool ended = start_.waitForFinished(60000);
        stop(start_);
        QVERIFY2(ended, "the start waited on a silent hand-over for a minute");
        QCOMPARE(start_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start_.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(start_.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("did not answer")), qPrintable(errors));
        QVERIFY(!QFile::exists(copy.settings_file()));
    }

  private:
    void start(QProcess& process, const ProgramCopy& copy, const QString& platform,
               const QList<QPair<const char*, QByteArray>>& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        for (const auto& [name, value] : extra) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        }
        process.setProcessEnvironment(environment);
        process.start(copy.program, {});
        QVERIFY(process.waitForStarted(10000));
    }

    qint64 lock_owner(const ProgramCopy& copy) const {
        QLockFile lock(instance_names(copy.settings_file(), runtime_).lock_file);
        qint64 pid = 0;
        return lock.getLockInfo(&pid, nullptr, nullptr) ? pid : 0;
    }

    PrivateXServer x_server_;
    QTemporaryDir home_;
    QString runtime_;
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "test_second_start.moc"
