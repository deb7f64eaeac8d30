// The wheel's fading on Wayland, seen as the user sees it: a real compositor, sway, on its
// headless back end, and grim's screenshot of what it shows. Wayland compositors take no opacity
// of a window; they blend what the window draws.
#include "support/headless_compositor_environment.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// Without borders a window's own pixels reach the top edge of the screen, where SPOT lies.
constexpr const char* SWAY_CONFIG =
    "output HEADLESS-1 resolution 1280x900 position 0,0\n"
    "default_border none\n"
    "xwayland disable\n";

// The window's background, the palette's "bg".
const QColor BACKGROUND(0x0a, 0x16, 0x28);

// Each channel must be within the slack by itself; this allows for rounding when colours are
// blended.
bool near(const QColor& a, const QColor& b, int slack) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

QString describe(const QColor& color) {
    return QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

}  // namespace

// The slots share state in order: initTestCase starts the compositor and fills display_ and
// backdrop_, the test needs both, and cleanupTestCase stops what is left.
class TestWaylandOpacity : public QObject {
    Q_OBJECT
  private slots:
    // A missing tool fails here rather than skips, and after a failure in this slot no test
    // function runs.
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty(),
                 "sway is not installed");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty(),
                 "grim is not installed");
        QVERIFY(folder_.isValid());
        // sway refuses to run as root; there it runs as nobody, in a folder nobody may use.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther);
        const QString runtime = folder_.filePath(QStringLiteral("sway-runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString config = folder_.filePath(QStringLiteral("sway.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SWAY_CONFIG);
        file.close();
        QStringList command = {QStringLiteral("sway"), QStringLiteral("-c"), config};
        // The runtime folder is open to its owner alone, so it must change hands before sway
        // starts in it as nobody.
        if (::geteuid() == 0) {
            QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                      {QStringLiteral("nobody:nogroup"), runtime}) == 0);
            // The options go before "sway -c ..." and setpriv then before them, so the program to
            // start is the first entry in either case.
            command =
                QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups")} +
                command;
            command.prepend(QStringLiteral("setpriv"));
        }
        // The one folder that is sway's own serves as its home and its runtime folder.
        compositor_.setProcessEnvironment(
            quillmere::testing::headless_compositor_environment(runtime, runtime));
        compositor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // takeFirst removes the program's name from the list, and start, which takes the list by
        // reference, sees only the arguments that remain.
        compositor_.start(command.takeFirst(), command);
        QVERIFY2(compositor_.waitForStarted(5000), "sway did not start");
        // The socket a client connects to, by its full path.
        QTRY_VERIFY_WITH_TIMEOUT(!(display_ = socket_in(runtime)).isEmpty(), 10000);
        // The socket can be there before the output can be captured, so the first good screenshot
        // is waited for as well.
        QTRY_VERIFY_WITH_TIMEOUT(!screenshot().isNull(), 10000);
        // Taken while no window is open: this is the colour that will lie behind the faded window.
        backdrop_ = screenshot().pixelColor(SPOT);
    }

    // Talks with the helper in lines: it says "shown", is told "fade" and answers "faded". Its
    // word is not proof of what is on the screen, so after each answer screenshots are taken until
    // the colour is right or the time is up.
    void the_wheel_fades_the_window_as_the_compositor_shows_it() {
        QVERIFY(client_folder_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display_);
        // The client has a runtime folder apart from sway's. It still finds the compositor,
        // because display_ is a full path, which libwayland uses without looking in that folder.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), client_folder_.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        environment.remove(QStringLiteral("DISPLAY"));
        window_.setProcessEnvironment(environment);
        window_.start(QStringLiteral(WAYLAND_FADE_HELPER), {});
        QVERIFY(window_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(window_.canReadLine(), 15000);
        QCOMPARE(window_.readLine().trimmed(), QByteArray("shown"));
        // sway gives the window the whole screen; its header's background is at the spot.
        QColor shown;
        // The assignment inside the condition runs again at each try, so the message tells the
        // last colour seen.
        QTRY_VERIFY2_WITH_TIMEOUT(near(shown = screenshot().pixelColor(SPOT), BACKGROUND, 2),
                                  qPrintable(describe(shown)), 10000);

        window_.write("fade\n");
        QTRY_VERIFY_WITH_TIMEOUT(window_.canReadLine(), 10000);
        QCOMPARE(window_.readLine().trimmed(), QByteArray("faded"));
        // Half the window's colour over half of what is behind it.
        const QColor blend((BACKGROUND.red() + backdrop_.red()) / 2,
                           (BACKGROUND.green() + backdrop_.green()) / 2,
                           (BACKGROUND.blue() + backdrop_.blue()) / 2);
        // For example, the background (10,22,40) over black gives (5,11,20). Its green is then 11
        // away from that of the unfaded window, well beyond the slack of 3, so a window that did
        // not fade would not pass.
        QColor faded;
        QTRY_VERIFY2_WITH_TIMEOUT(
            near(faded = screenshot().pixelColor(SPOT), blend, 3),
            qPrintable(QStringLiteral("%1 shown, %2 wanted over %3")
                           .arg(describe(faded), describe(blend), describe(backdrop_))),
            5000);

        // The end of its input is the helper's sign to quit, so the wait below depends on it.
        window_.closeWriteChannel();
        QVERIFY(window_.waitForFinished(10000));
        // Qt prints this warning when a window's opacity is set on a platform without support for
        // it, so its absence shows that the fading did not go that way.
        const QByteArray complaints = window_.readAllStandardError();
        QVERIFY2(!complaints.contains("does not support setting window opacity"),
                 complaints.constData());
    }

    // The client is stopped before the compositor it is connected to; a test that passed has
    // already ended it.
    void cleanupTestCase() {
        if (window_.state() != QProcess::NotRunning) {
            window_.kill();
            window_.waitForFinished(5000);
        }
        compositor_.terminate();
        if (!compositor_.waitForFinished(5000)) {
            compositor_.kill();
            compositor_.waitForFinished(5000);
        }
    }

  private:
    // Gives the socket's full path, or an empty string while there is none, which initTestCase
    // polls for.
    static QString socket_in(const QString& runtime) {
        for (const QString& name :
             QDir(runtime).entryList({QStringLiteral("wayland-*")}, QDir::System)) {
            if (!name.endsWith(QStringLiteral(".lock"))) {
                return QDir(runtime).filePath(name);
            }
        }
        return {};
    }

    // Gives a null image when grim fails, which callers can retry. The old file is removed first
    // so that an earlier picture is never taken for a new one.
    QImage screenshot() {
        const QString shot = folder_.filePath(QStringLiteral("shot.png"));
        QFile::remove(shot);
        QProcess grim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display_);
        grim.setProcessEnvironment(environment);
        grim.start(QStringLiteral("grim"), {shot});
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0) {
            return {};
        }
        return QImage(shot);
    }

    // Halfway across the 1280 px output and close to its top; the header must show plain
    // background here, or the colours compared mean nothing.
    static constexpr QPoint SPOT{640, 4};
    // Members are destroyed in reverse order, so both processes go before the folders they use.
    QTemporaryDir folder_;
    QTemporaryDir client_folder_;
    QString display_;
    QColor backdrop_;
    QProcess compositor_;
    QProcess window_;
};

QTEST_GUILESS_MAIN(TestWaylandOpacity)
#include "test_wayland_opacity.moc"
