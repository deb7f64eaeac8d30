// The window manager's close request for the main window, sent while a message box is open,
// under a private X server: the program must close the box and end normally.
#include "support/private_x_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

class TestCloseRequest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)"); }

    void close_request_while_the_welcome_box_is_open_ends_the_program() {
        // A copy of the program of its own, so that the settings file beside it is the test's.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("quillmere"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

        QProcess quillmere;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        quillmere.setProcessEnvironment(environment);
        quillmere.setProcessChannelMode(QProcess::ForwardedChannels);
        quillmere.start(program, {});
        QVERIFY(quillmere.waitForStarted(5000));

        // No settings file: the welcome box opens 600 ms after the window.
        std::optional<xcb_window_t> main_window;
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                 15000);
        main_window = x_server_.shown_window(QStringLiteral("Quillmere"));
        QVERIFY(main_window);

        QElapsedTimer clock;
        clock.start();
        x_server_.send_close_request(*main_window);
        const bool ended = quillmere.waitForFinished(1000);
        if (!ended) {
            quillmere.kill();
            quillmere.waitForFinished(5000);
        }
        QVERIFY2(ended, "the program did not end within a second of the close request");
        QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillmere.exitCode(), 0);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("deepseek_settings.json"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("crash.log"))));
        qInfo("ended %lld ms after the close request", static_cast<long long>(clock.elapsed()));
    }

  private:
    PrivateXServer x_server_;
};

QTEST_GUILESS_MAIN(TestCloseRequest)
#include "test_close_request.moc"
