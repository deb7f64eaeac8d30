// The real program under a private X server and a private session bus, with a stand-in for the
// panel's status-notifier watcher that comes up before the start or well after it, as login items
// racing the panel do. Qt's own look for a tray is exercised, not a recording of it.
#include "support/private_x_server.h"
#include "support/serviceless_bus.h"
#include "support/watcher_stand_in.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using quillmere::testing::WatcherStandIn;

class TestLateTray : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(x_server_.start(), "no private X server (is Xvfb installed?)");
        QVERIFY(dir_.isValid());
        address_ = quillmere::testing::start_serviceless_bus(dir_.path());
        QVERIFY(!address_.isEmpty());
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
            bus.unregisterObject(QString::fromLatin1(WatcherStandIn::PATH));
            QDBusConnection::disconnectFromBus(bus.name());
        });
        watcher.set_host(!host_later);
        QVERIFY(watcher.export_on(bus));
        const QString service = QString::fromLatin1(WatcherStandIn::SERVICE);
        QSignalSpy asked(&watcher, &WatcherStandIn::host_asked);
        if (!late) {
            QVERIFY(bus.registerService(service));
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
            QVERIFY(watcher.registered_items().isEmpty());
            QVERIFY(bus.registerService(service));
        }
        if (host_later) {
            // The program looks as the watcher arrives, and finds no host behind it.
            QVERIFY(asked.count() > 0 || asked.wait(5000));
            QCoreApplication::processEvents();
            QVERIFY(watcher.registered_items().isEmpty());
            watcher.host_comes_up();
        }
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.registered_items().isEmpty(), 5000);
        qInfo("registered %lld ms after the tray came up", static_cast<long long>(since.elapsed()));
        const QString tooltip =
            quillmere::testing::item_tooltip(bus, watcher.registered_items().first());
        QVERIFY2(tooltip.contains(QStringLiteral("Quillmere — not set up yet")),
                 qPrintable(tooltip));

        // A watcher that is restarted (the panel restarted) gets the icon again: the bus tells
        // of the name's release and of its new owner in turn.
        QVERIFY(bus.unregisterService(service));
        const qsizetype before = watcher.registered_items().size();
        QVERIFY(bus.registerService(service));
        QTRY_VERIFY_WITH_TIMEOUT(watcher.registered_items().size() > before, 5000);
    }

    // Without a status-notifier watcher, an X11 tray of the older kind still gets the icon, and
    // within 5 s of its taking the tray selection however late that is.
    void an_older_x11_tray_gets_the_icon_data() {
        QTest::addColumn<bool>("late");
        QTest::newRow("tray up before the start") << false;
        QTest::newRow("tray up well after the start") << true;
    }

    void an_older_x11_tray_gets_the_icon() {
        QFETCH(bool, late);
        if (!late) {
            x_server_.become_tray();
        }
        const auto give_up = qScopeGuard([this] { x_server_.stop_being_tray(); });
        start_program();
        if (QTest::currentTestFailed()) {
            return;
        }
        if (late) {
            // It has looked for its tray as its event loop started, before the welcome box.
            QTRY_VERIFY_WITH_TIMEOUT(x_server_.shown_window(QStringLiteral("Welcome to Quillmere")),
                                     15000);
            x_server_.become_tray();
        }
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(!x_server_.dock_requests().isEmpty(), 5000);
        qInfo("docked %lld ms after the tray came up", static_cast<long long>(since.elapsed()));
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
