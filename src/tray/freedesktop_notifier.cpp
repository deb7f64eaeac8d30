#include "tray/freedesktop_notifier.h"

#include "desktop/app_id.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QVariantMap>

namespace quillmere {
namespace {

constexpr int EXPIRE_DEFAULT = -1;
// How long a silent service may keep the fallback waiting.
constexpr int CALL_TIMEOUT_MS = 5000;
// The largest of the window icon's own renders.
constexpr int PICTURE_SIZE = 64;

// The image-data hint's (iiibiiay): width, height, row stride, alpha, bits per sample, channels
// and the RGBA bytes.
QDBusArgument image_data(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8
             << 4
             << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                           static_cast<qsizetype>(rgba.sizeInBytes()));
    argument.endStructure();
    return argument;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(Unheard unheard) {
    on_unheard(std::move(unheard));
}

void FreedesktopNotifier::notify(const QString& title, const QString& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (unheard()) {
            unheard()(title, message);
        }
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // A copy that is not installed has no icon in the theme for the service to find by name:
    // the service would show none, or a broken picture. It is sent the picture itself.
    QString icon_name = QString::fromLatin1(APP_ID);
    QVariantMap hints;
    if (!QIcon::hasThemeIcon(icon_name)) {
        icon_name.clear();
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull()) {
            hints.insert(
                QStringLiteral("image-data"),
                QVariant::fromValue(image_data(icon.pixmap(PICTURE_SIZE, PICTURE_SIZE).toImage())));
        }
    }
    call << QStringLiteral("Quillmere") << 0U << icon_name << title << message << QStringList()
         << hints << EXPIRE_DEFAULT;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CALL_TIMEOUT_MS));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [unheard = unheard(), title, message](QDBusPendingCallWatcher* done) {
                         if (done->isError() && unheard) {
                             unheard(title, message);
                         }
                         done->deleteLater();
                     });
}

}  // namespace quillmere
