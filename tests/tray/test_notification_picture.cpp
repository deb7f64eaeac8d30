// A real notification service, dunst, under a private X server on a private bus, shows the
// program's icon in its notifications although the program is not installed: its icon is in no
// theme that the service looks in.
#include "support/private_x_server.h"
#include "support/serviceless_bus.h"
#include "tray/freedesktop_notifier.h"

#include <sys/prctl.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace quillmere {
namespace {

// Notifications stay until closed, top right, with icons of up to 64 px left of the text.
constexpr const char* DUNST_CONFIG =
    "[global]\n"
    "    monitor = 0\n"
    "    follow = none\n"
    "    width = 400\n"
    "    origin = top-right\n"
    "    offset = 10x10\n"
    "    font = DejaVu Sans 10\n"
    "    icon_position = left\n"
    "    min_icon_size = 32\n"
    "    max_icon_size = 64\n"
    "[urgency_low]\n"
    "    timeout = 0\n"
    "[urgency_normal]\n"
    "    timeout = 0\n";

// A colour found nowhere else in a notification.
const QColor ICON_COLOR(255, 0, 255);

int pixels_of(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 16 &&
                std::abs(pixel.green() - color.green()) < 16 &&
                std::abs(pixel.blue() - color.blue()) < 16) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class TestNotificationPicture : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY(dir_.isValid());
        const QString address = testing::start_serviceless_bus(dir_.path());
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        const QString config_path = dir_.filePath(QStringLiteral("dunstrc"));
        QFile config(config_path);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(DUNST_CONFIG);
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("HOME"), dir_.path());
        dunst_.setProcessEnvironment(environment);
        dunst_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        dunst_.setProcessChannelMode(QProcess::ForwardedChannels);
        dunst_.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config_path});
        QVERIFY2(dunst_.waitForStarted(5000), "dunst did not start (is it installed?)");
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.Notifications")),
                                 10000);
    }

    void the_notification_shows_the_program_icon() {
        // Not installed: no theme that the program or the service looks in has its icon.
        QTemporaryDir no_icons;
        QIcon::setThemeSearchPaths({no_icons.path()});
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(ICON_COLOR);
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));

        FreedesktopNotifier notifier(nullptr);
        notifier.notify(QStringLiteral("⚠️ Approaching limit"),
                        QStringLiteral("You have used 85.0% of your purchased amount (RED zone)."));

        // dunst maps its window when it shows the notification, and draws into it after.
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto window = x_server_.shown_window(QStringLiteral("Dunst"));
                shown = window ? x_server_.capture(*window) : QImage();
                return pixels_of(shown, ICON_COLOR) >= 32 * 32;
            }(),
            10000);
        QVERIFY(!shown.isNull());
    }

    void cleanupTestCase() {
        dunst_.terminate();
        dunst_.waitForFinished(5000);
    }

  private:
    PrivateXServer x_server_;
    QTemporaryDir dir_;
    QProcess dunst_;
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestNotificationPicture)
#include "test_notification_picture.moc"
