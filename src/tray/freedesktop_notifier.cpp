/*
 * Turns each notification into one asynchronous D-Bus call and runs the fallback if the call
 * cannot be made or ends in an error. The outcome of a call arrives later through the event loop,
 * so `notify` returns before anyone knows whether the message was shown.
 */
#include "tray/freedesktop_notifier.h"

#include "desktop/app_id.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quillmere {
namespace {

constexpr int EXPIRE_DEFAULT = -1;
// How long a silent service may keep the fallback waiting.
constexpr int CALL_TIMEOUT_MS = 5000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(Fallback fallback) : fallback_(std::move(fallback)) {}

void FreedesktopNotifier::notify(const QString& title, const QString& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback_) {
            fallback_(title, message);
        }
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The 0 means that no earlier notification is replaced, so each message stands on its own.
    call << QStringLiteral("Quillmere") << 0U << QString::fromLatin1(APP_ID) << title << message
         << QStringList() << QVariantMap() << EXPIRE_DEFAULT;
    // The watcher has no parent and deletes itself once finished. Its handler holds copies of the
    // fallback and the texts, so it does not need this notifier to be alive.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CALL_TIMEOUT_MS));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = fallback_, title, message](QDBusPendingCallWatcher* done) {
                         if (done->isError() && fallback) {
                             fallback(title, message);
                         }
                         done->deleteLater();
                     });
}

}  // namespace quillmere
