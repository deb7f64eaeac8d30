/*
 * Plays the StatusNotifier watcher on a bus: items register with it, and it records their names
 * and signals each registration. The two free functions read an item's properties as a tray would,
 * item_tooltip() through item_property(). Their failures come back as text, so a test's comparison
 * shows the reason.
 */
#include "support/watcher_stand_in.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace quillmere::testing {

bool WatcherStandIn::export_on(QDBusConnection& bus) {
    return bus.registerObject(QString::fromLatin1(PATH), this,
                              QDBusConnection::ExportScriptableSlots |
                                  QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportScriptableSignals);
}

// The signal goes out before host_ is read, so a directly connected slot can still change the
// answer.
bool WatcherStandIn::host_registered() {
    emit host_asked();
    return host_;
}

QStringList WatcherStandIn::registered_items() const {
    const QMutexLocker lock(&mutex_);
    return items_;
}

// host_ is set first, so a listener that asks back on the signal already sees the host.
void WatcherStandIn::host_comes_up() {
    host_ = true;
    emit StatusNotifierHostRegistered();
}

void WatcherStandIn::RegisterStatusNotifierItem(const QString& service) {
    // An item may give its object path instead of its bus name.
    {
        // The lock ends before the signal, since a directly connected slot may call
        // registered_items(), which takes the same mutex.
        const QMutexLocker lock(&mutex_);
        // For "/StatusNotifierItem" the sender's bus name, such as ":1.5", is kept; the signal
        // below still carries the text as given.
        items_.append(service.startsWith(QLatin1Char('/')) ? message().service() : service);
    }
    emit StatusNotifierItemRegistered(service);
}

void WatcherStandIn::RegisterStatusNotifierHost(const QString& /*service*/) {}

QVariant item_property(const QDBusConnection& bus, const QString& item, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    // The item may live in this very process, whose events must go on while it answers.
    const QDBusMessage reply = bus.call(get, QDBus::BlockWithGui, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QStringLiteral("no %1: %2").arg(name, reply.errorMessage());
    }
    // Get wraps the value in a D-Bus variant, which is taken off here.
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

QString item_tooltip(const QDBusConnection& bus, const QString& item) {
    // (sa(iiay)ss): an icon name, icon pixmaps, the title and the text.
    const QVariant value = item_property(bus, item, QStringLiteral("ToolTip"));
    // A structure arrives as a QDBusArgument still to be read; an error text from item_property()
    // does not convert to one.
    if (!value.canConvert<QDBusArgument>()) {
        return QStringLiteral("no tooltip: ") + value.toString();
    }
    const auto tooltip = qvariant_cast<QDBusArgument>(value);
    QString icon_name;
    QString title;
    QString text;
    tooltip.beginStructure();
    tooltip >> icon_name;
    // The argument is read strictly in order, so the pixmaps have to be gone through to reach the
    // title.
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

}  // namespace quillmere::testing
