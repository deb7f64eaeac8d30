// The real program under a private X server and a private session bus, with a stand-in for the
// panel's status-notifier watcher that comes up before the start or well after it, as login items
// racing the panel do. Qt's own look for a tray is exercised, not a recording of it.
#include "support/private_x_server.h"
#include "support/serviceless_bus.h"

#include <sys/prctl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");

// The panel's watcher: records each item that registers.
class WatcherStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registered_items)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)

  public:
    bool host_registered() const { return host; }
    QStringList registered_items() const { return items; }
    int protocol_version() const { return 0; }

    void host_comes_up() {
        host = true;
        emit StatusNotifierHostRegistered();
    }

    bool host = true;
    // Bus names of the items, in the order they registered.
    QStringList items;

  public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        // An item may give its object path instead of its bus name.
        items.append(service.startsWith(QLatin1Char('/')) ? message().service() : service);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

  signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
};

// Title and text of an item's (sa(iiay)ss) tooltip.
QString tooltip_of(const QDBusConnection& bus, const QString& item) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QStringLiteral("no tooltip: ") + reply.errorMessage();
    }
    const auto tooltip = qvariant_cast<QDBusArgument>(
        qvariant_cast<QDBusVariant>(reply.arguments().first()).variant());
    QString icon_name;
    QString title;
    QString text;
    tooltip.beginStructure();
    tooltip >> icon_name;
    tooltip.beginArray();
    while (!tooltip.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        tooltip.beginStructure();
        tooltip >> width >> height >> pixels;
        tooltip.endStructure();
    }
    tooltip.endArray();
    tooltip >> title >> text;
    tooltip.endStructure();
    return title + QLatin1Char('\n') + text;
}

// The bus daemon, kept reachable from here so that the leak check does not count it.
QProcess* test_bus = nullptr;

}  // namespace

class TestLateTray : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY(dir_.isValid());
        const QString socket = dir_.filePath(QStringLiteral("bus"));
        const QString config_path = dir_.filePath(QStringLiteral("bus.conf"));
        QFile config(config_path);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            QString::fromUtf8(quillmere::testing::SERVICELESS_BUS_CONFIG).arg(socket).toUtf8());
        config.close();
        auto* bus = new QProcess;
        test_bus = bus;
        bus->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config_path,
                    QStringLiteral("--print-address")});
        QVERIFY(bus->waitForStarted());
        QVERIFY(bus->waitForReadyRead(10000));
        address_ = QStringLiteral("unix:path=") + socket;
    }

    // The icon registers with the watcher within 5 s of its arrival, however late that is.
    void the_icon_comes_to_a_watcher_data() {
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("host_later");  // the watcher's host comes up after it
        QTest::newRow("watcher up before the start") << false << false;
        QTest::newRow("watcher up well after the start") << true << false;
        QTest::newRow("watcher up after the start, its host later still") << true << true;
    }

    void the_icon_comes_to_a_watcher() {
        QFETCH(bool, late);
        QFETCH(bool, host_later);
        QDBusConnection bus = connect_watcher_bus();
        WatcherStandIn watcher;
        // Ends the connection, and the watcher's name with it, however the test ends.
        const auto disconnect = qScopeGuard([&bus] {
            bus.unregisterObject(WATCHER_PATH);
            QDBusConnection::disconnectFromBus(bus.name());
        });
        watcher.host = !host_later;
        QVERIFY(bus.registerObject(WATCHER_PATH, &watcher,
                                   QDBusConnection::ExportAllSlots |
                                       QDBusConnection::ExportAllProperties |
                                       QDBusConnection::ExportAllSignals));
        if (!late) {
            QVERIFY(bus.registerService(WATCHER));
        }
        start_program();
        if (QTest::currentTestFailed()) {
            return;
        }
        if (late) {
            // The program looks for its tray as its event loop starts, before the welcome box
            // opens: it has looked and found none.
            QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                     15000);
            QVERIFY(watcher.items.isEmpty());
            QVERIFY(bus.registerService(WATCHER));
        }
        if (host_later) {
            QTest::qWait(1500);
            QVERIFY(watcher.items.isEmpty());
            watcher.host_comes_up();
        }
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.items.isEmpty(), 5000);
        qInfo("registered %lld ms after the tray came up", static_cast<long long>(since.elapsed()));
        const QString tooltip = tooltip_of(bus, watcher.items.first());
        QVERIFY2(tooltip.contains(QStringLiteral("Quillmere — not set up yet")),
                 qPrintable(tooltip));

        // A watcher that is restarted (the panel restarted) gets the icon again.
        QVERIFY(bus.unregisterService(WATCHER));
        const qsizetype before = watcher.items.size();
        QTest::qWait(200);
        QVERIFY(bus.registerService(WATCHER));
        QTRY_VERIFY_WITH_TIMEOUT(watcher.items.size() > before, 5000);
    }

    // Without a status-notifier watcher, an X11 tray of the older kind still gets the icon.
    void an_older_x11_tray_gets_the_icon() {
        x_server_.become_tray();
        const auto give_up = qScopeGuard([this] { x_server_.stop_being_tray(); });
        start_program();
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!x_server_.dock_requests().isEmpty(), 5000);
    }

    // Each test starts a program of its own.
    void cleanup() {
        if (program_) {
            program_->terminate();
            if (!program_->waitForFinished(5000)) {
                program_->kill();
                program_->waitForFinished(5000);
            }
            program_.reset();
        }
    }

  private:
    QDBusConnection connect_watcher_bus() {
        const QString name = QStringLiteral("watcher%1").arg(++connections_);
        return QDBusConnection::connectToBus(address_, name);
    }

    void start_program() {
        program_ = std::make_unique<QProcess>();
        QProcess& program = *program_;
        // A copy of its own, so that the settings file beside it is the test's: none, a first
        // start.
        folder_ = std::make_unique<QTemporaryDir>();
        const QString copy = folder_->filePath(QStringLiteral("quillmere"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_BINARY), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(copy, {});
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Quillmere")), 15000);
    }

    PrivateXServer x_server_;
    QTemporaryDir dir_;
    QString address_;
    int connections_ = 0;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QProcess> program_;
};

QTEST_GUILESS_MAIN(TestLateTray)
#include "test_late_tray.moc"
