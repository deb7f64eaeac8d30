// The real program, holding a token, killed by a fatal signal with core dumps allowed: the crash
// log gets its record, and no core dump is made that could hold the token.

#include "support/private_x_server.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const QByteArray TOKEN = "sk-core-dump-8f2a61c9d4";

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int read_number(const char* path, int fallback) {
    std::ifstream in(path);
    int value = fallback;
    in >> value;
    return value;
}

// Starts `program` in `working_folder` with core dumps up to the hard limit, as a user who has
// run `ulimit -c unlimited` would. Its own fork, so that the core-dump flag of its end can be
// read.
pid_t start_with_core_dumps(const QString& program, const QString& working_folder,
                            const QString& display) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(working_folder);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    environment.push_back("DISPLAY=" + display.toStdString());
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};

    const pid_t child = fork();
    if (child == 0) {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        if (setrlimit(RLIMIT_CORE, &core) != 0 || chdir(folder.constData()) != 0) {
            _exit(126);
        }
        execve(path.constData(), argv, envp.data());
        _exit(127);
    }
    return child;
}

}  // namespace

class TestTokenOutOfCoreDumps : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void fatal_signal_leaves_no_core_data();
    void fatal_signal_leaves_no_core();

  private:
    PrivateXServer x_server_;
};

void TestTokenOutOfCoreDumps::initTestCase() {
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const QByteArray pattern = read_file(QStringLiteral("/proc/sys/kernel/core_pattern"));
    if (core.rlim_max == 0 && !pattern.startsWith('|')) {
        QSKIP(
            "core dumps are off on this machine (hard limit 0): nothing to keep the token out of");
    }
    if (read_number("/proc/sys/fs/suid_dumpable", 0) == 2) {
        QSKIP("fs.suid_dumpable is 2: the system dumps every process, for root to read");
    }
    QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
}

void TestTokenOutOfCoreDumps::fatal_signal_leaves_no_core_data() {
    QTest::addColumn<int>("signal_number");
    QTest::addColumn<QString>("name");
    QTest::newRow("segmentation fault")
        << SIGSEGV << QStringLiteral("SIGSEGV (segmentation fault)");
    QTest::newRow("abort") << SIGABRT << QStringLiteral("SIGABRT (abort)");
}

void TestTokenOutOfCoreDumps::fatal_signal_leaves_no_core() {
    QFETCH(int, signal_number);
    QFETCH(QString, name);
    // A copy of the program of its own, whose settings file holds a token (in the clear, as an
    // older file does) but no user: the token is loaded into the form, and nothing is sent.
    QTemporaryDir folder;
    QTemporaryDir working_folder;
    QVERIFY(folder.isValid() && working_folder.isValid());
    const QString program = folder.filePath(QStringLiteral("quillmere"));
    QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    std::ofstream(folder.filePath(QStringLiteral("deepseek_settings.json")).toStdString())
        << R"({"token": ")" << TOKEN.toStdString() << R"("})";

    const pid_t quillmere =
        start_with_core_dumps(program, working_folder.path(), x_server_.display());
    QVERIFY(quillmere > 0);
    // The welcome box opens 600 ms after the window, whose form holds the token by then.
    const bool up = QTest::qWaitFor(
        [this] {
            return x_server_.shown_window(QStringLiteral("Welcome to Quillmere")).has_value();
        },
        15000);
    kill(quillmere, up ? signal_number : SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(quillmere, &status, 0), quillmere);
    QVERIFY2(up, "the program's window did not come up");

    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal_number);
    QVERIFY2(!WCOREDUMP(status), "the system dumped the program's memory");
    const QStringList left = QDir(working_folder.path()).entryList(QDir::Files);
    for (const QString& file : left) {
        QVERIFY2(!read_file(working_folder.filePath(file)).contains(TOKEN), qPrintable(file));
    }
    QVERIFY2(left.filter(QStringLiteral("core")).isEmpty(), qPrintable(left.join(' ')));

    // The crash log still records the signal.
    const QByteArray log = read_file(folder.filePath(QStringLiteral("crash.log")));
    QVERIFY2(log.endsWith(("Fatal signal " + name + "\n\n").toUtf8()), log.constData());
    QVERIFY(!log.contains(TOKEN));
}

QTEST_GUILESS_MAIN(TestTokenOutOfCoreDumps)
#include "test_token_out_of_core_dumps.moc"
