// The waybar module of the README, in the real waybar under sway's headless backend: what the
// bar shows of `quillmere --status=json` is what it shows of the object the module should give.
// Two bars run side by side, one on the real command and one on that object written out; their
// pictures, taken with grim, must be the same, and show the zone's colour of the class.
#include "support/file_text.h"
#include "support/headless_compositor_environment.h"
#include "support/history_line.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

using namespace testing;
using Clock = std::chrono::system_clock;

namespace {

// bar_config writes this height again as a literal 30 and the crops of the screenshot use this
// constant, so the two must change together.
constexpr int BAR_HEIGHT = 30;
// Sets only the size of sway's output; the crops below take their measures from the picture
// itself.
constexpr int SCREEN_HEIGHT = 600;
// sway will not run as root: a root test runs it, and everything it starts, as nobody.
constexpr uid_t NOBODY = 65534;

// One tool missing from the PATH is enough to skip the test instead of failing it.
bool tools_installed() {
    for (const char* tool : {"sway", "waybar", "grim", "setpriv"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return false;
        }
    }
    return true;
}

// chmod sets the mode whatever the umask, so that nobody can write in folders that root has made.
void open_to_all(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), 0777);
}

// A bar at `position` whose one module runs `command`, as the README shows it.
std::string bar_config(const char* position, const QString& command) {
    // The command goes into the JSON text as it is, so it must hold no quote or backslash. In the
    // format, {} is the module's text: an object with text "$12.50" and percentage 37 is drawn as
    // "$12.50 37%".
    return "{\"layer\": \"top\", \"position\": \"" + std::string(position) +
           "\", \"height\": 30, \"modules-left\": [\"custom/quillmere\"],"
           " \"custom/quillmere\": {\"exec\": \"" +
           command.toStdString() +
           "\", \"return-type\": \"json\", \"interval\": 30,"
           " \"format\": \"{} {percentage}%\"}}";
}

// Each zone has a background of its own, and "stale" changes only the colour of the text, so a
// wrong class shows in the pictures even where the text is right. With no border or radius and 10
// px of padding, the pixels at the module's left edge are plain background, which is where the
// test reads the colour.
constexpr const char* STYLE =
    "* { font-family: \"DejaVu Sans\"; font-size: 14px; border: none; border-radius: 0; }\n"
    "window#waybar { background: #000000; color: #ffffff; }\n"
    "#custom-quillmere { padding: 0 10px; }\n"
    "#custom-quillmere.green { background: #00ff88; color: #001a23; }\n"
    "#custom-quillmere.cyan { background: #00d4ff; color: #001a23; }\n"
    "#custom-quillmere.orange { background: #ffaa00; color: #001a23; }\n"
    "#custom-quillmere.red { background: #ff4d4d; color: #001a23; }\n"
    "#custom-quillmere.stale { color: #7eb3d9; }\n";

}  // namespace

class TestStatusBar : public QObject {
    Q_OBJECT
  private slots:
    void waybar_shows_the_status() {
        if (!tools_installed()) {
            QSKIP("sway, waybar or grim is not installed (scripts/install-deps.sh installs them)");
        }
        // Decides both who must own the runtime folder and how each tool is started below.
        const bool as_nobody = ::geteuid() == 0;
        QTemporaryDir work;
        QVERIFY(work.isValid());
        ::chmod(QFile::encodeName(work.path()).constData(), 0755);
        const QString copy = work.filePath(QStringLiteral("copy"));
        const QString run = work.filePath(QStringLiteral("run"));
        const QString home = work.filePath(QStringLiteral("home"));
        for (const QString& folder : {copy, run, home}) {
            QVERIFY(QDir().mkpath(folder));
            open_to_all(folder);
        }
        ::chmod(QFile::encodeName(run).constData(), 0700);
        if (as_nobody) {
            // The runtime folder has just been closed to all but its owner, so under root it must
            // pass to nobody, or sway could not make its socket there nor grim save its picture.
            QCOMPARE(::chown(QFile::encodeName(run).constData(), NOBODY, NOBODY), 0);
        }

        // The program beside its settings and history, 37.5 % used and read a minute ago.
        const QString program = copy + QStringLiteral("/quillmere");
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), program));
        // Others may read and run the copy, since under root it is nobody who starts it.
        QVERIFY(QFile::setPermissions(
            program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const std::filesystem::path folder(copy.toStdString());
        // Of 20.00 there is 12.50 left, so 7.50 or 37.5 % is used: the module should give 37,
        // rounded down, and the class cyan.
        write_file(folder / "deepseek_settings.json",
                   R"({"username": "ada", "spend_allocation": 20.0, "current_balance": 12.5,)"
                   R"( "starting_balance": 20.0, "currency": "USD"})");
        // A last reading one minute old keeps "stale" out of the classes; with it the text would
        // change colour and the two bars would differ.
        const auto now = std::chrono::floor<std::chrono::seconds>(Clock::now());
        write_file(folder / "deepseek_history.csv",
                   "time,balance,currency,account\n" +
                       history_line(now - std::chrono::hours(2), 13.0) +
                       history_line(now - std::chrono::minutes(1), 12.5));
        for (const char* name : {"deepseek_settings.json", "deepseek_history.csv"}) {
            ::chmod((folder / name).c_str(), 0666);
        }

        // What the module should give; the tooltip does not show on the bar.
        write_file(folder / "expected.json",
                   R"({"text": "$12.50", "tooltip": "", "class": ["cyan"], "percentage": 37})"
                   "\n");
        write_file(std::filesystem::path(work.path().toStdString()) / "top.json",
                   bar_config("top", program + QStringLiteral(" --status=json")));
        // The expected object takes the same way through waybar as the real one, with the same
        // format and style, so a difference between the bars can come only from what the command
        // printed.
        write_file(
            std::filesystem::path(work.path().toStdString()) / "bottom.json",
            bar_config("bottom", QStringLiteral("cat ") + copy + QStringLiteral("/expected.json")));
        write_file(std::filesystem::path(work.path().toStdString()) / "style.css", STYLE);
        // The two-argument arg() fills both places in one pass, so a percent sign in the folder's
        // path is not taken for a place to fill.
        const QString waybar = QStringLiteral("exec waybar -c %1/%2.json -s %1/style.css\n");
        // sway starts the bars itself, so they run as the same user, with the environment given to
        // sway and the display name that sway adds.
        write_file(std::filesystem::path(work.path().toStdString()) / "sway.conf",
                   (QStringLiteral("output HEADLESS-1 resolution 800x%1\n").arg(SCREEN_HEIGHT) +
                    waybar.arg(work.path(), QStringLiteral("top")) +
                    waybar.arg(work.path(), QStringLiteral("bottom")))
                       .toStdString());

        QProcessEnvironment environment = headless_compositor_environment(home, run);
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        // Starts a tool as the right user. The environment is captured by reference, so the
        // WAYLAND_DISPLAY inserted later reaches grim though sway was started without it. Under
        // root the call becomes "setpriv --reuid=65534 --regid=65534 --clear-groups -- sway -c
        // ...", and success then means only that setpriv has started.
        const auto started = [&](QProcess& process, const QString& tool, QStringList arguments) {
            process.setProcessEnvironment(environment);
            if (as_nobody) {
                arguments.prepend(tool);
                arguments =
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                    arguments;
                process.start(QStringLiteral("setpriv"), arguments);
            } else {
                process.start(tool, arguments);
            }
            return process.waitForStarted();
        };

        QProcess sway;
        // The bars inherit sway's output, so one merged channel holds what all three said, for the
        // message of a failure.
        sway.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(started(sway, QStringLiteral("sway"),
                        {QStringLiteral("-c"), work.filePath(QStringLiteral("sway.conf"))}));
        // Made after the process, so it runs before the QProcess and the folder are destroyed,
        // also when a failed check leaves the test early.
        const auto stop_sway = qScopeGuard([&] {
            sway.terminate();
            if (!sway.waitForFinished(5000)) {
                sway.kill();
                sway.waitForFinished(5000);
            }
        });

        // Both bars drawn, and alike; pictures until then, for a few seconds at most.
        const QString shot = run + QStringLiteral("/shot.png");
        QImage picture;
        QElapsedTimer waited;
        waited.start();
        bool alike = false;
        // The limit is looked at only between pictures, so a slow grim can run past it.
        while (waited.elapsed() < 20000 && !alike) {
            QTest::qWait(300);
            // The System filter lists sockets, and the pattern drops the lock file beside them:
            // "wayland-1" stays, "wayland-1.lock" goes. Until sway has made its socket, value(0)
            // gives an empty name and the loop tries again.
            const QString display =
                QDir(run)
                    .entryList({QStringLiteral("wayland-*")}, QDir::System | QDir::Files)
                    .filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")))
                    .value(0);
            if (display.isEmpty()) {
                continue;
            }
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
            QProcess grim;
            // A picture that fails counts as "not yet", since the compositor may have its socket
            // before it can be captured.
            if (!started(grim, QStringLiteral("grim"), {shot}) || !grim.waitForFinished(10000) ||
                grim.exitCode() != 0 || !picture.load(shot)) {
                continue;
            }
            const QImage top = picture.copy(0, 0, picture.width(), BAR_HEIGHT);
            // At a height of 600 these are the rows 570 to 599.
            const QImage bottom =
                picture.copy(0, picture.height() - BAR_HEIGHT, picture.width(), BAR_HEIGHT);
            // The zone's colour from the class: the module has been drawn.
            alike = top.pixelColor(2, BAR_HEIGHT / 2).name() == QStringLiteral("#00d4ff") &&
                    top == bottom;
        }
        QVERIFY2(alike, qPrintable(QStringLiteral("sway and waybar said:\n") +
                                   QString::fromLocal8Bit(sway.readAll())));
    }
};

}  // namespace quillmere

// No display is needed by the test itself, but qWait and QProcess want the core application this
// makes.
QTEST_GUILESS_MAIN(quillmere::TestStatusBar)
#include "test_status_bar.moc"
