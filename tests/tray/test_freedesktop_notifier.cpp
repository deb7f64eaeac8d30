/*
 * Runs FreedesktopNotifier against a private session bus and checks what reaches the desktop: the
 * balloon callback when nobody serves notifications, or the D-Bus call and its icon when a fake
 * service does. The fake sits in the same process and thread on a second bus connection, so its
 * slots run only while a test processes events. Each test that needs the service registers the
 * object and the well-known name, and releases both at its end. The bus address has to be in the
 * environment before the session connection is first used.
 */
#include "desktop/app_id.h"
#include "support/serviceless_bus.h"
#include "tray/freedesktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QIcon>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace quillmere {
namespace {

// Serves as bus name and, in the Ping call, as interface name too; it equals the interface in the
// fake's Q_CLASSINFO.
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's notification service as far as the notifier uses it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public slots:
    // QtDBus picks the slot by its parameter types, so these must keep matching the notification
    // call's signature, susssasa{sv}i, even where a value is ignored.
    uint Notify(const QString&, uint, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        received.append(summary + QStringLiteral(" / ") + body);
        icons.append(app_icon);
        last_hints = hints;
        // The id is the count after appending, so the first notification gets 1 and none gets 0,
        // which the protocol does not allow as an id.
        return static_cast<uint>(received.size());
    }
    QString Ping() { return QStringLiteral("pong"); }

  public:
    QStringList received;
    QStringList icons;
    QVariantMap last_hints;
};

// The image-data hint as the service reads it.
struct ImageData {
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    int bits = 0;
    int channels = 0;
    QByteArray pixels;
};

ImageData read_image_data(const QVariant& hint) {
    ImageData image;
    // A structure with no registered C++ type arrives inside the variant as a QDBusArgument still
    // to be unpacked. Its fields come out in wire order, so the order of the reads below matters,
    // not the names.
    const auto argument = qvariant_cast<QDBusArgument>(hint);
    argument.beginStructure();
    argument >> image.width >> image.height >> image.stride >> image.alpha >> image.bits >>
        image.channels >> image.pixels;
    argument.endStructure();
    return image;
}

// An icon theme folder that holds the program's icon, as an installed copy has.
void install_theme_icon(const QString& icons) {
    QDir().mkpath(icons + QStringLiteral("/hicolor/48x48/apps"));
    QFile index(icons + QStringLiteral("/hicolor/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The theme lookup goes by this index: a folder missing from Directories is not searched, even
    // if the picture lies in it.
    index.write(
        "[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(icons + QStringLiteral("/hicolor/48x48/apps/") +
                         QString::fromLatin1(APP_ID) + QStringLiteral(".png")));
}

}  // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A bus of the test's own, on which nothing is started on demand.
        QVERIFY(dir_.isValid());
        const QString address = testing::start_serviceless_bus(dir_.path());
        QVERIFY(!address.isEmpty());
        // The shared session connection takes its address from the environment when it is opened,
        // so this comes before the first sessionBus() call here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void without_a_service_the_balloon_shows_it() {
        QStringList balloons;
        FreedesktopNotifier notifier([&](const QString& title, const QString& text) {
            balloons.append(title + " / " + text);
        });
        notifier.notify(QStringLiteral("⚠️ Approaching limit"), QStringLiteral("85 %"));
        // The comparison is retried while events run, since the failed call may be reported only
        // after notify() has returned.
        QTRY_COMPARE(balloons, QStringList{QStringLiteral("⚠️ Approaching limit / 85 %")});
    }

    void a_delivered_notification_shows_no_balloon() {
        QDBusConnection service_bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
        FakeNotificationService service;
        QVERIFY(service_bus.registerObject(PATH, &service, QDBusConnection::ExportAllSlots));
        // The object is registered before the name, so whoever sees the name can already reach the
        // object.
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
        // BlockWithGui keeps events running during the wait. Ping is answered by this same thread,
        // so a plain blocking call would get no answer until it timed out.
        QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
        // Delivers whatever the reply has queued, so that a wrongly shown balloon would be in the
        // list before it is compared.
        QCoreApplication::processEvents();
        QCOMPARE(balloons, QStringList());

        // The icon test registers the same name from another connection, which succeeds only once
        // this one has let go of it.
        service_bus.unregisterService(SERVICE);
        service_bus.unregisterObject(PATH);
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    // A copy that is not installed has no icon of its name in the theme: the service showed
    // none (dunst) or a broken picture (xfce4-notifyd). It gets the picture itself.
    void the_icon_goes_by_name_only_where_the_theme_has_it_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("not installed: the picture") << false;
        QTest::newRow("installed: the theme's icon by name") << true;
    }

    void the_icon_goes_by_name_only_where_the_theme_has_it() {
        QFETCH(bool, installed);
        QTemporaryDir icons;
        if (installed) {
            install_theme_icon(icons.path());
        }
        // Replaces the search paths instead of adding to them, so an icon installed on the machine
        // running the test cannot change the outcome.
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QImage window_icon(64, 64, QImage::Format_ARGB32);
        // Red, green and blue all differ, so swapped channels show up in the byte checks at the
        // end.
        window_icon.fill(QColor(0, 212, 255));
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(window_icon)));

        QDBusConnection service_bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("icons"));
        FakeNotificationService service;
        QVERIFY(service_bus.registerObject(PATH, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(service_bus.registerService(SERVICE));
        // Declared after the service, so it runs before the service is destroyed, and also on the
        // early return and on a failed check. The next data row can then take the name again.
        const auto disconnect = qScopeGuard([&service_bus] {
            service_bus.unregisterService(SERVICE);
            service_bus.unregisterObject(PATH);
            QDBusConnection::disconnectFromBus(QStringLiteral("icons"));
        });

        FreedesktopNotifier notifier(nullptr);
        notifier.notify(QStringLiteral("⚠️ Approaching limit"), QStringLiteral("85 %"));
        // The fake's slot runs to its end on this thread before the comparison is repeated, so one
        // recorded icon means the hints are stored as well.
        QTRY_COMPARE(service.icons.size(), qsizetype{1});
        if (installed) {
            QCOMPARE(service.icons.first(), QString::fromLatin1(APP_ID));
            QVERIFY(!service.last_hints.contains(QStringLiteral("image-data")));
            return;
        }
        // No name that would lead the service to a broken picture.
        QCOMPARE(service.icons.first(), QString());
        QVERIFY(service.last_hints.contains(QStringLiteral("image-data")));
        const ImageData image = read_image_data(service.last_hints.value("image-data"));
        QCOMPARE(image.width, 64);
        QCOMPARE(image.height, 64);
        // Rows carry no padding: 64 pixels of 4 bytes make 256 bytes, and 64 such rows the 16384
        // bytes expected below.
        QCOMPARE(image.stride, 64 * 4);
        QVERIFY(image.alpha);
        QCOMPARE(image.bits, 8);
        QCOMPARE(image.channels, 4);
        QCOMPARE(image.pixels.size(), qsizetype{64} * 64 * 4);
        // The window icon's pixels, red, green, blue and alpha in turn.
        QCOMPARE(static_cast<unsigned char>(image.pixels[0]), 0);
        // The cast matters where char is signed: the byte 212 would read as -44.
        QCOMPARE(static_cast<unsigned char>(image.pixels[1]), 212);
        QCOMPARE(static_cast<unsigned char>(image.pixels[2]), 255);
        QCOMPARE(static_cast<unsigned char>(image.pixels[3]), 255);
    }

  private:
    // A member, because the folder given to the bus is deleted with this object and has to last
    // through all the tests.
    QTemporaryDir dir_;
};

}  // namespace quillmere

// The tests need a GUI application object, since they build a QPixmap and set the window icon.
QTEST_MAIN(quillmere::TestFreedesktopNotifier)
#include "test_freedesktop_notifier.moc"
