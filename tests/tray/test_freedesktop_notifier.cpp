/*
 * Sends notifications through FreedesktopNotifier over a real dbus-daemon and checks which of two
 * ways they come out: at the service on the bus, or at the callback given to the constructor.
 * initTestCase starts the daemon and has to run before anything in the process touches the session
 * bus, because that connection is made once and then kept. One test leaves the service name
 * without an owner; the other claims it for a fake object in this same process and gives it up
 * again at its end.
 */
#include "support/serviceless_bus.h"
#include "tray/freedesktop_notifier.h"

#include <sys/prctl.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace quillmere {
namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's notification service as far as the notifier uses it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public slots:
    // The parameter types make up the D-Bus signature susssasa{sv}i, by which QtDBus finds the
    // slot for an incoming call; with one type changed, calls would no longer match.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        received.append(summary + QStringLiteral(" / ") + body);
        // Taken after the append, so the first id is 1; the notification protocol hands out ids
        // greater than zero.
        return static_cast<uint>(received.size());
    }
    QString Ping() { return QStringLiteral("pong"); }

  public:
    QStringList received;
};

// The test's bus daemon, kept reachable from here so that the leak check does not count it.
QProcess* test_bus = nullptr;

}  // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A bus of the test's own, on which nothing is started on demand.
        QVERIFY(dir_.isValid());
        const QString socket = dir_.filePath(QStringLiteral("bus"));
        const QString config_path = dir_.filePath(QStringLiteral("bus.conf"));
        QFile config(config_path);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QString::fromUtf8(testing::SERVICELESS_BUS_CONFIG).arg(socket).toUtf8());
        config.close();
        // Ended by the kernel with this process; never deleted, so that it outlasts every call.
        auto* bus = new QProcess;
        test_bus = bus;
        bus->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config_path,
                    QStringLiteral("--print-address")});
        QVERIFY(bus->waitForStarted());
        // The daemon prints its address once it listens, so output here means that the socket can
        // be connected to.
        QVERIFY(bus->waitForReadyRead(10000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void without_a_service_the_balloon_shows_it() {
        QStringList balloons;
        FreedesktopNotifier notifier([&](const QString& title, const QString& text) {
            balloons.append(title + " / " + text);
        });
        notifier.notify(QStringLiteral("⚠️ Approaching limit"), QStringLiteral("85 %"));
        QTRY_COMPARE(balloons, QStringList{QStringLiteral("⚠️ Approaching limit / 85 %")});
    }

    void a_delivered_notification_shows_no_balloon() {
        // A connection of its own makes the calls travel through the daemon, as between two
        // processes.
        QDBusConnection service_bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
        FakeNotificationService service;
        QVERIFY(service_bus.registerObject(PATH, &service, QDBusConnection::ExportAllSlots));
        // Claimed after the object is in place, so that no call finds the name without the path.
        QVERIFY(service_bus.registerService(SERVICE));

        QStringList balloons;
        FreedesktopNotifier notifier([&](const QString& title, const QString& text) {
            balloons.append(title + " / " + text);
        });
        notifier.notify(QStringLiteral("🚨 BUDGET EXCEEDED"), QStringLiteral("all used"));
        QTRY_COMPARE(service.received, QStringList{QStringLiteral("🚨 BUDGET EXCEEDED / all used")});
        // The reply to the notification comes back before the answer to a call made after it.
        const QDBusMessage ping = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, QStringLiteral("Ping")),
            QDBus::BlockWithGui);
        // The call had to use BlockWithGui: the fake lives in this thread and can answer only
        // while events are handled.
        QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
        // Delivers what is still queued, so that a balloon on its way is counted.
        QCoreApplication::processEvents();
        QCOMPARE(balloons, QStringList());

        service_bus.unregisterService(SERVICE);
        service_bus.unregisterObject(PATH);
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestFreedesktopNotifier)
#include "test_freedesktop_notifier.moc"
