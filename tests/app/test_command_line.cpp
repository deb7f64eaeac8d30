// The program's command line, run as a real process on a machine without a display.
#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace quillmere;

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void answers_without_a_display_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = QString::fromStdString(usage_text());
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("Quillmere 1.0.0\n") << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
        QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0 << usage << QString();
        QTest::newRow("help after a wrong option")
            << QStringList{QStringLiteral("--bogus"), QStringLiteral("--help")} << 0 << usage
            << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: unknown option '--bogus'\n") + usage;
        QTest::newRow("unknown option after version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("-x")} << USAGE_STATUS
            << QString() << QStringLiteral("quillmere: unknown option '-x'\n") + usage;
        QTest::newRow("toolkit option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << USAGE_STATUS
            << QString() << QStringLiteral("quillmere: unknown option '-platform'\n") + usage;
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
        QTest::newRow("status in a form it does not have")
            << QStringList{QStringLiteral("--status=xml")} << USAGE_STATUS << QString()
            << QStringLiteral("quillmere: unknown option '--status=xml'\n") + usage;
    }
    void answers_without_a_display() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("quillmere"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QTemporaryDir home;
        QVERIFY(home.isValid());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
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
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), status);
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardError()), err);
        // Nothing was written: no settings, crash log or lock, beside the program or per user.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quillmere")});
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // A script must not take an answer that never arrived for one given.
    void a_lost_answer_ends_with_a_failure_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("closed");  // standard output closed, else a full disk
        QTest::addColumn<QString>("cause");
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
            quillmere.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        } else {
            quillmere.setStandardOutputFile(QStringLiteral("/dev/full"));
        }
        quillmere.start(QStringLiteral(QUILLMERE_BINARY), {argument});
        QVERIFY(quillmere.waitForFinished(30000));
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), OUTPUT_FAILED_STATUS);
        QCOMPARE(QString::fromUtf8(quillmere.readAllStandardError()),
                 QStringLiteral("quillmere: cannot write to standard output: %1\n").arg(cause));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
