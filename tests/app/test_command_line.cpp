// The program's command line, run as a real process on a machine without a display.
#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <string>
#include <vector>

using namespace quillmere;

// Checks how the program answers its command line: which text goes to which stream, with which
// exit code, and which options it passes over for Qt. Each test is a pair: the function ending in
// _data fills a table, and Qt Test runs its partner once per row. QFETCH reads the columns back by
// name, so a column's name and type must agree in both. Two pairs start the built program as a
// child process; the middle one calls parse_command_line in this process, so rows whose outcome is
// to run need no window. Rows share no state.
class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void answers_without_a_display_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Taken from the same function the program's parser code offers, so rewording the usage
        // text does not break the rows; only where and when it is printed is tested.
        const QString usage = QString::fromStdString(usage_text());
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("Quillmere 1.0.0\n") << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
        QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0 << usage << QString();
        // Help wins over a mistake before it: status 0, usage on standard output, and no complaint
        // about --bogus.
        QTest::newRow("help after a wrong option")
            << QStringList{QStringLiteral("--bogus"), QStringLiteral("--help")} << 0 << usage
            << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: unknown option '--bogus'\n") + usage;
        // Unlike help, --version does not excuse a wrong option: standard output stays empty, so
        // the version must not be printed before the whole line has been read.
        QTest::newRow("unknown option after version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("-x")} << USAGE_STATUS
            << QString() << QStringLiteral("quillmere: unknown option '-x'\n") + usage;
        QTest::newRow("toolkit option without its value")
            << QStringList{QStringLiteral("-session")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: option '-session' needs a value\n") + usage;
        // The value 10d4_2 belongs to -session. Were it not skipped along with its option, it
        // would be refused as an unexpected argument, as file.json is in the next row.
        QTest::newRow("version with a toolkit option")
            << QStringList{QStringLiteral("-session"), QStringLiteral("10d4_2"),
                           QStringLiteral("--version")}
            << 0 << QStringLiteral("Quillmere 1.0.0\n") << QString();
        QTest::newRow("argument")
            << QStringList{QStringLiteral("file.json")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: unexpected argument 'file.json'\n") + usage;
        const QString status_alone =
            QStringLiteral("quillmere: --status takes no other option beside it\n") + usage;
        QTest::newRow("status with version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--status")} << USAGE_STATUS
            << QString() << status_alone;
        QTest::newRow("status in both forms")
            << QStringList{QStringLiteral("--status"), QStringLiteral("--status=json")}
            << USAGE_STATUS << QString() << status_alone;
        // The complaint quotes the whole argument, "=xml" included, not just the part before the
        // equals sign.
        QTest::newRow("status in a form it does not have")
            << QStringList{QStringLiteral("--status=xml")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: unknown option '--status=xml'\n") + usage;
    }
    void answers_without_a_display() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // The program runs from a copy in an empty folder, so whatever it wrote beside itself
        // would show up in the listing at the end.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("quillmere"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QTemporaryDir home;
        QVERIFY(home.isValid());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a value inherited from the test run, such as offscreen, would
        // let a graphical start succeed without a display and hide the mistake this test looks
        // for.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        // The per-user folders all lie under the temporary home. Its "config" and "run" are named
        // but not created, so the empty listing below also shows that the program did not make
        // them.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        // No bus: a start that reached for the credential store would have none to find.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        QProcess quillmere;
        quillmere.setProcessEnvironment(environment);
        quillmere.start(program, arguments);
        QVERIFY(quillmere.waitForFinished(30000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), status);
        // Both streams are compared whole, so a stray toolkit warning on standard error fails the
        // row as well.
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardError()), err);
        // Nothing was written: no settings, crash log or lock, beside the program or per user.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quillmere")});
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // The options Qt reads itself are left to it: a session manager restores a program with
    // -session ID, and Qt takes its options with two dashes too.
    void toolkit_options_are_left_to_qt_data() {
        QTest::addColumn<QStringList>("arguments");
        // The action travels as an int, which Qt Test can store and print without the enum being
        // registered as a meta type.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("complaint");
        const int run = static_cast<int>(CommandLine::Action::run);
        const int refuse = static_cast<int>(CommandLine::Action::refuse);
        QTest::newRow("restored session") << QStringList{"-session", "10d4f2a_1"} << run << "";
        QTest::newRow("two dashes") << QStringList{"--session", "10d4f2a_1"} << run << "";
        // Read in order: -platform takes "xcb", -display takes ":1", -style carries its value
        // after the equals sign, -reverse takes none, -plugin takes "evdevtouch" and
        // --qwindowtitle takes "Q". Nothing is left over, so the program runs.
        QTest::newRow("several, with values and without")
            << QStringList{"-platform",      "xcb",      "-display", ":1",
                           "-style=Fusion",  "-reverse", "-plugin",  "evdevtouch",
                           "--qwindowtitle", "Q"}
            << run << "";
        // What follows an option that needs a value is that value, whatever it looks like; --bogus
        // is not judged as an option here.
        QTest::newRow("a value that looks like an option")
            << QStringList{"-qwindowtitle", "--bogus"} << run << "";
        QTest::newRow("help after one") << QStringList{"-session", "1", "-h"}
                                        << static_cast<int>(CommandLine::Action::show_help) << "";
        // The parser's complaint is the bare sentence; the process rows above expect a line break
        // and the usage text after it.
        QTest::newRow("value missing")
            << QStringList{"-display"} << refuse << "quillmere: option '-display' needs a value";
        // Option names must match whole: -sessionx begins with -session but is not it.
        QTest::newRow("unknown option after one")
            << QStringList{"-session", "1", "-sessionx"} << refuse
            << "quillmere: unknown option '-sessionx'";
        QTest::newRow("argument after one")
            << QStringList{"-platform", "xcb", "file.json"} << refuse
            << "quillmere: unexpected argument 'file.json'";
    }
    void toolkit_options_are_left_to_qt() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, complaint);
        // The first entry stands for the program's name, as in main, so the row's arguments begin
        // at index 1.
        std::vector<std::string> owned{"quillmere"};
        for (const QString& argument : arguments) {
            owned.push_back(argument.toStdString());
        }
        // Filled only once "owned" is complete: a vector that grows moves its strings, and
        // pointers taken earlier could dangle. No null pointer closes this array, so the count
        // passed along is its only bound.
        std::vector<const char*> argv;
        argv.reserve(owned.size());
        for (const std::string& argument : owned) {
            argv.push_back(argument.c_str());
        }
        const CommandLine line = parse_command_line(static_cast<int>(argv.size()), argv.data());
        QCOMPARE(static_cast<int>(line.action), action);
        QCOMPARE(QString::fromStdString(line.complaint), complaint);
    }

    // A script must not take an answer that never arrived for one given.
    void a_lost_answer_ends_with_a_failure_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("closed");  // standard output closed, else a full disk
        QTest::addColumn<QString>("cause");
        // Two arguments by two kinds of broken output make four rows. The causes are the system's
        // texts for ENOSPC and EBADF.
        for (const char* argument : {"--version", "--help"}) {
            const QString name = QString::fromLatin1(argument);
            QTest::newRow(qPrintable(name + QStringLiteral(" to a full disk")))
                << name << false << QStringLiteral("No space left on device");
            QTest::newRow(qPrintable(name + QStringLiteral(" with the output closed")))
                << name << true << QStringLiteral("Bad file descriptor");
        }
    }
    void a_lost_answer_ends_with_a_failure() {
        QFETCH(QString, argument);
        QFETCH(bool, closed);
        QFETCH(QString, cause);
        QProcess quillmere;
        if (closed) {
            // Runs in the child between fork and exec, after QProcess has set up its pipes, so it
            // closes the child's end alone. Only async-signal-safe calls such as close are allowed
            // there.
            quillmere.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        } else {
            // This device opens normally but fails each write with ENOSPC. A short text may wait
            // in a buffer until it is flushed, so the failure can surface later than the print
            // call.
            quillmere.setStandardOutputFile(QStringLiteral("/dev/full"));
        }
        quillmere.start(QStringLiteral(QUILLMERE_BINARY), {argument});
        QVERIFY(quillmere.waitForFinished(30000));
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), OUTPUT_FAILED_STATUS);
        // Standard error is still a pipe in both cases, so the cause can be reported there.
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardError()),
                 QStringLiteral("quillmere: cannot write to standard output: %1\n").arg(cause));
    }
};

// The guiless main creates a QCoreApplication, so the test itself also runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
