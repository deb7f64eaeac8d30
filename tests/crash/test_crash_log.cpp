#include "app/quillmere_application.h"
#include "crash/crash_log.h"
#include "crash/throw_trace.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace quillmere;

// Outside the anonymous namespace, so that the trace can name it.
[[gnu::noinline]] void throw_from_callback() {
    throw std::runtime_error("boom from a callback");
}

[[gnu::noinline]] void throw_logic_error() {
    throw std::logic_error("nobody caught me");
}

// An exception leaving a noexcept function reaches std::terminate with no handler on the way.
[[gnu::noinline]] void call_without_catch(void (*thrower)()) noexcept {
    thrower();
}

namespace {

// The application's crash log; each test points it at its own folder.
CrashLog app_log{std::filesystem::path()};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The time stamp that opens a record: at the start of the text, and at the start of any line.
const QRegularExpression RECORD_START(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )"));
const QRegularExpression ANY_RECORD_START(RECORD_START.pattern(),
                                          QRegularExpression::MultilineOption);

[[gnu::noinline]] void throw_nested() {
    try {
        throw std::invalid_argument("inner cause");
    } catch (...) {
        std::throw_with_nested(std::runtime_error("outer failure"));
    }
}

// Runs `crash` in a child process with the process-wide handlers installed over `dir`, and
// returns how the child ended.
int run_child(const QString& dir, void (*crash)()) {
    const pid_t child = fork();
    if (child == 0) {
        static CrashLog log{std::filesystem::path(dir.toStdString())};
        log.install_process_handlers();
        // Whatever happens, the child never returns into the test runner.
        try {
            crash();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

}  // namespace

class TestCrashLog : public QObject {
    Q_OBJECT
  private slots:
    void record_has_time_stamp_trace_and_empty_line() {
        QTemporaryDir dir;
        const CrashLog log(dir.path().toStdString());
        log._crash_log("std::runtime_error", "disk on fire", {"inner()", "middle()", "outer()"});

        const QString text = QString::fromStdString(read_file(log.path()));
        const QRegularExpressionMatch stamp = RECORD_START.match(text);
        QVERIFY2(stamp.hasMatch(), qPrintable(text));
        // Innermost call last, then an empty line that ends the record.
        QCOMPARE(text.mid(stamp.capturedLength()),
                 QStringLiteral("Call trace (most recent call last):\n"
                                "  at outer()\n"
                                "  at middle()\n"
                                "  at inner()\n"
                                "std::runtime_error: disk on fire\n\n"));
    }

    void time_stamp_format() {
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 0;
        local.tm_mday = 5;
        local.tm_hour = 7;
        local.tm_min = 8;
        local.tm_sec = 9;
        QCOMPARE(CrashLog::time_stamp(local), std::string("[2026-01-05 07:08:09] "));
    }

    void records_append_in_order() {
        QTemporaryDir dir;
        const CrashLog log(dir.path().toStdString());
        log._crash_log("First", "one", {});
        const std::string after_first = read_file(log.path());
        log._crash_log("Second", "two", {});
        const std::string both = read_file(log.path());

        QCOMPARE(both.substr(0, after_first.size()), after_first);
        const QString second = QString::fromStdString(both.substr(after_first.size()));
        QVERIFY(RECORD_START.match(second).hasMatch());
        QVERIFY(QString::fromStdString(after_first).endsWith(QStringLiteral("First: one\n\n")));
        QVERIFY(second.endsWith(QStringLiteral("Second: two\n\n")));
    }

    void unwritable_folder_is_ignored() {
        QTemporaryDir dir;
        const std::filesystem::path missing = dir.path().toStdString() + "/gone/away";
        const CrashLog log(missing);
        log._crash_log("Kind", "message", {});
        QVERIFY(!std::filesystem::exists(log.path()));

        // The same logger writes once the folder is there: the silence was the folder's.
        std::filesystem::create_directories(missing);
        log._crash_log("Kind", "message", {});
        QVERIFY(QString::fromStdString(read_file(log.path()))
                    .endsWith(QStringLiteral("Kind: message\n\n")));
    }

    void exception_in_callback_is_logged_and_loop_goes_on() {
        QTemporaryDir dir;
        app_log = CrashLog(dir.path().toStdString());
        bool later_ran = false;
        QTimer::singleShot(0, [] { throw_from_callback(); });
        QTimer::singleShot(5, [&later_ran] { later_ran = true; });
        QTRY_VERIFY(later_ran);

        const std::string text = read_file(app_log.path());
        QVERIFY2(text.find("std::runtime_error: boom from a callback\n") != std::string::npos,
                 text.c_str());
        QVERIFY2(text.find("throw_from_callback") != std::string::npos, text.c_str());
    }

    void nested_causes_are_named() {
        QTemporaryDir dir;
        app_log = CrashLog(dir.path().toStdString());
        try {
            throw_nested();
        } catch (...) {
            app_log.log_current_exception();
        }
        const std::string text = read_file(app_log.path());
        QVERIFY2(text.find("outer failure") != std::string::npos, text.c_str());
        QVERIFY2(text.find("std::invalid_argument: inner cause") != std::string::npos,
                 text.c_str());
    }

    void token_never_reaches_the_log() {
        QTemporaryDir dir;
        app_log = CrashLog(dir.path().toStdString());
        app_log.set_secret_source([] { return std::string("sk-secret-123"); });
        try {
            throw std::runtime_error(
                "request with sk-secret-123 failed, retried with sk-secret-123");
        } catch (...) {
            app_log.log_current_exception();
        }
        app_log.set_secret_source(nullptr);
        const std::string text = read_file(app_log.path());
        QVERIFY(text.find("sk-secret-123") == std::string::npos);
        QVERIFY2(text.find("request with *** failed, retried with ***") != std::string::npos,
                 text.c_str());
    }

    void fatal_signal_is_recorded_then_kills_data() {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault")
            << SIGSEGV << QStringLiteral("SIGSEGV (segmentation fault)");
        QTest::newRow("abort") << SIGABRT << QStringLiteral("SIGABRT (abort)");
        QTest::newRow("floating-point exception")
            << SIGFPE << QStringLiteral("SIGFPE (floating-point exception)");
        QTest::newRow("bus error") << SIGBUS << QStringLiteral("SIGBUS (bus error)");
    }
    void fatal_signal_is_recorded_then_kills() {
        QFETCH(int, signal_number);
        QFETCH(QString, name);
        QTemporaryDir dir;
        static int chosen = 0;
        chosen = signal_number;
        const int status = run_child(dir.path(), [] { std::raise(chosen); });

        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal_number);
        const QString text =
            QString::fromStdString(read_file(dir.path().toStdString() + "/crash.log"));
        QVERIFY2(RECORD_START.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Fatal signal ") + name + QStringLiteral("\n\n")),
                 qPrintable(text));
        // Frames inside the program carry their offset into it, for addr2line.
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral(R"(\n  at 0x[0-9a-f]+ \(test_crash_log \+0x[0-9a-f]+\)\n)"))),
                 qPrintable(text));
        QCOMPARE(text.count(ANY_RECORD_START), 1);
    }

    // In a folder others can read or write, the log is the user's alone: made 0600 whatever the
    // umask lets through, and never written through a link that may have been put in its place.
    void log_is_for_the_user_alone_data() {
        QTest::addColumn<bool>("fatal_signal");
        QTest::newRow("exception") << false;
        QTest::newRow("fatal signal") << true;
    }
    void log_is_for_the_user_alone() {
        QFETCH(bool, fatal_signal);
        // True when the crash ended as it should.
        const auto log_a_crash = [fatal_signal](const QString& in) {
            if (fatal_signal) {
                return WIFSIGNALED(run_child(in, [] { std::raise(SIGSEGV); }));
            }
            CrashLog(in.toStdString())._crash_log("Kind", "message", {});
            return true;
        };
        const mode_t umask_before = ::umask(022);
        QTemporaryDir dir;
        const bool logged = log_a_crash(dir.path());
        QTemporaryDir linked;
        QTemporaryDir elsewhere;
        const std::filesystem::path notes = elsewhere.path().toStdString() + "/notes.txt";
        std::ofstream(notes) << "the user's own notes\n";
        std::filesystem::create_symlink(notes, linked.path().toStdString() + "/crash.log");
        const bool logged_beside_the_link = log_a_crash(linked.path());
        ::umask(umask_before);
        QVERIFY(logged && logged_beside_the_link);

        struct stat info {};
        QCOMPARE(::stat((dir.path().toStdString() + "/crash.log").c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t{0600});
        QVERIFY(QString::fromStdString(read_file(dir.path().toStdString() + "/crash.log"))
                    .endsWith(fatal_signal ? QStringLiteral("(segmentation fault)\n\n")
                                           : QStringLiteral("Kind: message\n\n")));
        QCOMPARE(read_file(notes), std::string("the user's own notes\n"));
        QVERIFY(std::filesystem::is_symlink(linked.path().toStdString() + "/crash.log"));
    }

    void signal_record_carries_local_time() {
        // Ten and a half hours east of the test machine's UTC: a sign slip moves the stamp by a
        // whole day's worth of hours.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "<+1030>-10:30");
        tzset();
        QTemporaryDir dir;
        const std::time_t before = std::time(nullptr);
        const int status = run_child(dir.path(), [] { std::raise(SIGSEGV); });
        const std::time_t after = std::time(nullptr);
        std::tm first{};
        std::tm last{};
        localtime_r(&before, &first);
        localtime_r(&after, &last);
        if (zone.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", zone);
        }
        tzset();

        QVERIFY(WIFSIGNALED(status));
        const QString text =
            QString::fromStdString(read_file(dir.path().toStdString() + "/crash.log"));
        const QString stamp = text.left(22);
        const QStringList allowed = {QString::fromStdString(CrashLog::time_stamp(first)),
                                     QString::fromStdString(CrashLog::time_stamp(last))};
        QVERIFY2(allowed.contains(stamp) || (stamp > allowed[0] && stamp < allowed[1]),
                 qPrintable(stamp + QStringLiteral(" not within ") + allowed.join(' ')));
    }

    void uncaught_exception_is_recorded_once_and_ends_the_process() {
        QTemporaryDir dir;
        const int status = run_child(dir.path(), [] { call_without_catch(throw_logic_error); });

        // std::terminate logs, then aborts; the abort itself is not recorded as a second crash.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), SIGABRT);
        const QString text =
            QString::fromStdString(read_file(dir.path().toStdString() + "/crash.log"));
        QCOMPARE(text.count(ANY_RECORD_START), 1);
        QVERIFY2(text.endsWith(QStringLiteral("std::logic_error: nobody caught me\n\n")),
                 qPrintable(text));
        // The trace is the one taken at the throw, not at std::terminate.
        QVERIFY2(text.contains(QStringLiteral("  at throw_logic_error()")), qPrintable(text));
    }
};

int main(int argc, char** argv) {
    // The runner keeps its own terminate and signal handlers; only the throw traces are taken,
    // as install_process_handlers takes them in the program.
    CrashLog::set_trace_source(last_throw_trace);
    QuillmereApplication app(argc, argv, app_log);
    TestCrashLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_log.moc"
