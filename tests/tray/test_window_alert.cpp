// A crossing that no notification service takes still reaches the user: under a real window
// manager (openbox) on a private X server, the window demands attention until it is activated.
// The window's notifications go to the real notifier, on a private bus with no service on it.
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/private_desktop.h"
#include "support/window_probe.h"

#include <sys/prctl.h>

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace quillmere {

using namespace testing;

namespace {

// Started before the application, which connects to both.
PrivateXServer* x_server = nullptr;

constexpr const char* DEMANDS_ATTENTION = "_NET_WM_STATE_DEMANDS_ATTENTION";

}  // namespace

class TestWindowAlert : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(home_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server->display());
        environment.insert(QStringLiteral("HOME"), home_.path());
        window_manager_.setProcessEnvironment(environment);
        window_manager_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(window_manager_.waitForStarted(5000), "openbox did not start (is it installed?)");
        // A window manager says it runs on the root window.
        QTRY_VERIFY_WITH_TIMEOUT(
            !x_server->property(x_server->root_window(), "_NET_SUPPORTING_WM_CHECK").isEmpty(),
            10000);
    }

    void an_unheard_crossing_demands_attention_until_the_window_is_active() {
        WindowFixture fixture;
        // The desktop's own notifier, which finds no service on this bus.
        fixture.notifier = nullptr;
        Quillmere& window = start_idle(fixture);
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        const auto id = static_cast<xcb_window_t>(window.winId());
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 10000);
        // The user turns to another window.
        x_server->cover_screen();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isActiveWindow(), 10000);
        QVERIFY(!x_server->has_state(id, DEMANDS_ATTENTION));

        fixture.refresh_to(3.0);  // 85 %
        // The bus answers that nobody took the notification.
        QTRY_VERIFY_WITH_TIMEOUT(x_server->has_state(id, DEMANDS_ATTENTION), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.tray->attention, 5000);

        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!x_server->has_state(id, DEMANDS_ATTENTION), 10000);
        QVERIFY(!fixture.tray->attention);
    }

    void cleanupTestCase() {
        window_manager_.terminate();
        window_manager_.waitForFinished(5000);
    }

  private:
    QTemporaryDir home_;
    QProcess window_manager_;
};

}  // namespace quillmere

int main(int argc, char** argv) {
    return quillmere::testing::run_on_private_desktop<quillmere::TestWindowAlert>(
        argc, argv, [](quillmere::testing::PrivateDesktop& desktop) {
            quillmere::x_server = &desktop.x_server;
        });
}

#include "test_window_alert.moc"
