#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

// A session bus of the test's own with an accessibility bus on it (at-spi-bus-launcher), as a
// desktop session has, and a client of that bus: what any program in the session, a screen
// reader or any other, can hear and read of a program's windows.
class AccessibilityBus : public QObject {
    Q_OBJECT
  public:
    // An object as AT-SPI names it: the bus name of its program and its path there.
    struct Object {
        QString service;
        QString path;
        bool operator==(const Object&) const = default;
    };
    // One event heard on the bus: its kind ("insert"), the texts of its data, and every text
    // it carried at all (bus names included).
    struct Event {
        QString interface;
        QString member;
        Object source;
        QString kind;
        QStringList data;
        QStringList texts;
    };

    AccessibilityBus() = default;
    ~AccessibilityBus() override;
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The path of a program that is not installed, or empty.
    static QString missing_program();

    // Starts the session bus and the accessibility bus, with a home and XDG folders of their
    // own; false when that fails.
    bool start();
    // For the programs started on these buses: the session bus, the home, the XDG folders and
    // the X display given.
    QProcessEnvironment environment(const QString& display) const;
    QString home() const { return home_.path(); }

    // Asks every program on the bus to send all its events, and records them from now on.
    bool listen();
    const std::vector<Event>& events() const { return events_; }

    // The programs on the bus and what they show.
    std::vector<Object> applications() const;
    std::vector<Object> children(const Object& object) const;
    // Every object under `root`, itself included, depth first.
    std::vector<Object> tree(const Object& root) const;
    QString name(const Object& object) const;
    QString description(const Object& object) const;
    QString role_name(const Object& object) const;
    QStringList interfaces(const Object& object) const;
    // The text of its text interface, if it has one.
    std::optional<QString> text(const Object& object) const;
    QStringList attributes(const Object& object) const;
    // The first object under `root` with that role name and name.
    std::optional<Object> find(const Object& root, const QString& role_name,
                               const QString& name) const;

  private slots:
    void record(const QDBusMessage& message);

  private:
    QDBusMessage call(const Object& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const;
    QString string_property(const Object& object, const QString& name) const;

    QTemporaryDir home_;
    QProcess session_;
    QProcess launcher_;
    QString session_address_;
    std::optional<QDBusConnection> session_bus_;
    std::optional<QDBusConnection> bus_;
    std::vector<Event> events_;
};
