// The tray surface over Qt's own tray icon, under a private X server and on a private session bus
// with a stand-in for the panel's status-notifier watcher: how a tray that comes up late is
// noticed, and how the item asks for attention. Qt keeps its first answer about the tray for the
// whole run, so only the last test lets it ask.
#include "support/private_desktop.h"
#include "support/watcher_stand_in.h"
#include "tray/desktop_tray_available.h"
#include "tray/system_tray_surface.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace quillmere {

using testing::WatcherStandIn;

namespace {

// Started before the application, which connects to both.
PrivateXServer* x_server = nullptr;
QString bus_address;

}  // namespace

class TestSystemTraySurface : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        address_ = bus_address;
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The program asks the watcher and waits for its answer: the watcher answers from a
        // thread of its own.
        watcher_thread_.start();
    }

    void init() {
        watcher_ = std::make_unique<WatcherStandIn>();
        watcher_->moveToThread(&watcher_thread_);
        bus_name_ = QStringLiteral("watcher%1").arg(++connections_);
        bus_ =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, bus_name_));
        // Exported from its own thread, where the bus's helpers for its signals must live.
        bool exported = false;
        QMetaObject::invokeMethod(
            watcher_.get(), [this, &exported] { exported = watcher_->export_on(*bus_); },
            Qt::BlockingQueuedConnection);
        QVERIFY(exported);
    }

    void cleanup() {
        bus_->unregisterService(QString::fromLatin1(WatcherStandIn::SERVICE));
        // The surface, and its item with it, are gone: the watcher may go too, in its thread.
        QMetaObject::invokeMethod(
            watcher_.get(),
            [this] {
                bus_->unregisterObject(QString::fromLatin1(WatcherStandIn::PATH));
                watcher_.reset();
            },
            Qt::BlockingQueuedConnection);
        bus_.reset();
        QDBusConnection::disconnectFromBus(bus_name_);
    }

    void cleanupTestCase() {
        watcher_thread_.quit();
        watcher_thread_.wait();
    }

    // A host that registers behind a watcher already up is announced by the watcher's
    // StatusNotifierHostRegistered signal; nothing else looks again.
    void a_host_that_comes_up_later_is_picked_up_by_its_signal() {
        watcher_->set_host(false);
        QVERIFY(bus_->registerService(QString::fromLatin1(WatcherStandIn::SERVICE)));
        SystemTraySurface surface;
        int looks = 0;
        surface.watch_for_tray([&looks] { ++looks; });
        QVERIFY(!status_notifier_host_up());
        QCoreApplication::processEvents();
        QCOMPARE(looks, 0);

        QMetaObject::invokeMethod(
            watcher_.get(), [this] { watcher_->host_comes_up(); }, Qt::BlockingQueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(looks > 0, 5000);
        QVERIFY(status_notifier_host_up());
    }

    // A watcher that arrives with its host is looked at as it arrives.
    void a_watcher_that_comes_up_later_is_looked_at() {
        SystemTraySurface surface;
        int looks = 0;
        surface.watch_for_tray([&looks] { ++looks; });
        QVERIFY(!status_notifier_host_up());
        QVERIFY(bus_->registerService(QString::fromLatin1(WatcherStandIn::SERVICE)));
        QTRY_VERIFY_WITH_TIMEOUT(looks > 0, 5000);
        QVERIFY(status_notifier_host_up());
    }

    // An X11 tray of the older kind announces itself by taking its selection.
    void an_x11_tray_that_comes_up_later_is_looked_at() {
        SystemTraySurface surface;
        int looks = 0;
        surface.watch_for_tray([&looks] { ++looks; });
        QCoreApplication::processEvents();
        QCOMPARE(looks, 0);
        x_server->become_tray();
        const auto give_up = qScopeGuard([] { x_server->stop_being_tray(); });
        QTRY_VERIFY_WITH_TIMEOUT(looks > 0, 5000);
    }

    // The item asks for attention with the message until end_attention(), then shows the
    // figures again.
    void the_item_holds_its_attention_state_until_ended() {
        QVERIFY(bus_->registerService(QString::fromLatin1(WatcherStandIn::SERVICE)));
        SystemTraySurface surface;
        surface.watch_for_tray([] {});
        QVERIFY(surface.tray_available());
        QImage picture(22, 22, QImage::Format_ARGB32);
        picture.fill(Qt::cyan);
        surface.set_icon(QIcon(QPixmap::fromImage(picture)));
        surface.set_tooltip(QStringLiteral("Quillmere — $3.00 left of $20.00 (85.0 % used)"));
        QMenu menu;
        surface.show(&menu, [](QSystemTrayIcon::ActivationReason) {});
        QTRY_VERIFY_WITH_TIMEOUT(!watcher_->registered_items().isEmpty(), 5000);
        const QDBusConnection bus = *bus_;
        const auto status = [&] {
            return testing::item_property(bus, watcher_->registered_items().last(),
                                          QStringLiteral("Status"))
                .toString();
        };
        QCOMPARE(status(), QStringLiteral("Active"));

        surface.ask_attention(QStringLiteral("⚠️ Approaching limit"),
                              QStringLiteral("You have used 85.0% of your purchased amount."));
        QTRY_COMPARE(status(), QStringLiteral("NeedsAttention"));
        QCOMPARE(testing::item_tooltip(bus, watcher_->registered_items().last()),
                 QStringLiteral("⚠️ Approaching limit\nYou have used 85.0% of your purchased "
                                "amount."));
        // The figures go on changing underneath.
        surface.set_tooltip(QStringLiteral("Quillmere — $2.90 left of $20.00 (85.5 % used)"));
        QCOMPARE(status(), QStringLiteral("NeedsAttention"));

        const qsizetype before = watcher_->registered_items().size();
        surface.end_attention();
        QTRY_VERIFY_WITH_TIMEOUT(watcher_->registered_items().size() > before, 5000);
        QCOMPARE(status(), QStringLiteral("Active"));
        QCOMPARE(testing::item_tooltip(bus, watcher_->registered_items().last()),
                 QStringLiteral("Quillmere — $2.90 left of $20.00 (85.5 % used)\n"));
    }

  private:
    QString address_;
    QThread watcher_thread_;
    int connections_ = 0;
    QString bus_name_;
    std::unique_ptr<QDBusConnection> bus_;
    std::unique_ptr<WatcherStandIn> watcher_;
};

}  // namespace quillmere

int main(int argc, char** argv) {
    return quillmere::testing::run_on_private_desktop<quillmere::TestSystemTraySurface>(
        argc, argv, [](quillmere::testing::PrivateDesktop& desktop) {
            quillmere::x_server = &desktop.x_server;
            quillmere::bus_address = desktop.bus_address;
        });
}
#include "test_system_tray_surface.moc"
