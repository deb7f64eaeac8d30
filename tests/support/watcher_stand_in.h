#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace quillmere::testing {

// A panel's status-notifier watcher, as far as Qt's tray icons use it: it records each item
// that registers, and tells the test when someone asks whether its host is up. It may live in a
// thread of its own, so that the test's own process can call it and wait for the answer.
class WatcherStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registered_items)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)

  public:
    static constexpr const char* SERVICE = "org.kde.StatusNotifierWatcher";
    static constexpr const char* PATH = "/StatusNotifierWatcher";

    // Exports the watcher on `bus` (registering its name is the test's to do).
    bool export_on(QDBusConnection& bus);

    bool host_registered();
    // Bus names of the items, in the order they registered.
    QStringList registered_items() const;
    int protocol_version() const { return 0; }

    // Whether a host is up behind the watcher; set before the watcher is asked.
    void set_host(bool up) { host_ = up; }
    // The panel's host registers behind the watcher.
    void host_comes_up();

  public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service);

  signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    // Someone read IsStatusNotifierHostRegistered (not on the bus).
    void host_asked();

  private:
    std::atomic<bool> host_ = true;
    mutable QMutex mutex_;
    QStringList items_;
};

// A property of the status-notifier item `item` ("Status", "Title", ...), as a panel reads it.
QVariant item_property(const QDBusConnection& bus, const QString& item, const QString& name);
// The title and the text of the item's tooltip, one line each.
QString item_tooltip(const QDBusConnection& bus, const QString& item);

}  // namespace quillmere::testing
