/*
 * Runs a separate D-Bus session daemon and the AT-SPI launcher under a home folder of its own,
 * then acts as a client of the accessibility bus they provide. start() has to succeed before
 * listen() or any query, because those dereference bus_, which start() fills last. Queries pass
 * through the blocking call(), and nested replies are flattened to strings by collect() or turned
 * into service and path pairs by objects_in(). Events take the opposite direction: listen()
 * subscribes, and record() then appends each delivered signal to events_.
 */
#include "support/accessibility_bus.h"

#include "support/serviceless_bus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString REGISTRY = QStringLiteral("org.a11y.atspi.Registry");
const QString ACCESSIBLE = QStringLiteral("org.a11y.atspi.Accessible");
// An absolute path, so missing_program() tests this file directly instead of searching PATH as it
// does for dbus-daemon.
const QString LAUNCHER = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Declared early because collect() and the two helpers below call each other: a container may hold
// a variant, which may hold another container.
void collect(const QVariant& value, QStringList& texts);

void collect_each(const QDBusArgument& argument, QStringList& texts);

// Consumes exactly one element at the argument's read position. Each container has to be opened
// before its contents are read and closed afterwards, since atEnd() refers to the container
// currently open.
void collect_one(const QDBusArgument& argument, QStringList& texts) {
    switch (argument.currentType()) {
        case QDBusArgument::ArrayType:
            argument.beginArray();
            collect_each(argument, texts);
            argument.endArray();
            break;
        case QDBusArgument::StructureType:
            argument.beginStructure();
            collect_each(argument, texts);
            argument.endStructure();
            break;
        case QDBusArgument::MapType:
            argument.beginMap();
            while (!argument.atEnd()) {
                argument.beginMapEntry();
                // The first call reads the entry's key and the second its value, so {"level": "2"}
                // adds "level" and then "2".
                collect_one(argument, texts);
                collect_one(argument, texts);
                argument.endMapEntry();
            }
            argument.endMap();
            break;
        default:
            // Basic values and variants both land here. asVariant() also moves the read position
            // forward, which is what lets the atEnd() loops finish.
            collect(argument.asVariant(), texts);
            break;
    }
}

void collect_each(const QDBusArgument& argument, QStringList& texts) {
    while (!argument.atEnd()) {
        collect_one(argument, texts);
    }
}

// Every string inside a D-Bus value, however deep.
void collect(const QVariant& value, QStringList& texts) {
    // A D-Bus variant arrives wrapped in QDBusVariant, so it is peeled off and its content
    // examined again. Types without a branch here, such as numbers and object paths, add nothing
    // to texts.
    if (value.userType() == qMetaTypeId<QDBusVariant>()) {
        collect(value.value<QDBusVariant>().variant(), texts);
    } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        collect_each(value.value<QDBusArgument>(), texts);
    } else if (value.userType() == QMetaType::QString) {
        texts << value.toString();
    } else if (value.userType() == QMetaType::QStringList) {
        texts << value.toStringList();
    }
}

// Expects an array of (service, path) structures, the form in which AT-SPI refers to objects. A
// value that Qt has already converted to a plain type is no such array and gives an empty list.
std::vector<AccessibilityBus::Object> objects_in(const QVariant& value) {
    std::vector<AccessibilityBus::Object> objects;
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        return objects;
    }
    // Has to be const: on a non-const QDBusArgument, beginStructure() picks the overload for
    // writing rather than the one for reading.
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        objects.push_back({service, path.path()});
    }
    argument.endArray();
    return objects;
}

bool wait_for_file(const QString& path) {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path) && waited.elapsed() < 10000) {
        QThread::msleep(20);
    }
    // Looks once more after the loop, so a file that appears just as the ten seconds run out still
    // counts.
    return QFile::exists(path);
}

}  // namespace

AccessibilityBus::~AccessibilityBus() {
    // The connection objects are released before their names are dropped from Qt's registry. The
    // two names have to match those given to connectToBus() in start().
    bus_.reset();
    session_bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("quillmere-test-accessibility"));
    QDBusConnection::disconnectFromBus(QStringLiteral("quillmere-test-session"));
    // The launcher goes first because it is a client of the session daemon. Each process gets five
    // seconds to leave on its own before it is killed, and one that never started is skipped.
    for (QProcess* process : {&launcher_, &session_}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
}

// Gives the first program that start() would lack, or an empty string when both are present, so a
// caller can tell an unsuitable machine from a failed start.
QString AccessibilityBus::missing_program() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        return QStringLiteral("dbus-daemon");
    }
    return QFileInfo(LAUNCHER).isExecutable() ? QString() : LAUNCHER;
}

// Brings things up in order of dependence: folders, bus configuration, session daemon, launcher,
// accessibility bus. A false return may leave processes running, which the destructor stops.
bool AccessibilityBus::start() {
    if (!home_.isValid()) {
        return false;
    }
    for (const char* folder : {"run", ".config", ".local/share", ".cache"}) {
        if (!QDir().mkpath(home_.filePath(QString::fromLatin1(folder)))) {
            return false;
        }
    }
    // This folder becomes XDG_RUNTIME_DIR, which the XDG specification requires to be accessible
    // to its owner alone.
    QFile::setPermissions(home_.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = home_.filePath(QStringLiteral("run/bus"));
    const QString config = home_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            QString::fromLatin1(quillmere::testing::SERVICELESS_BUS_CONFIG).arg(socket).toUtf8()) <
            0) {
        return false;
    }
    // Closing flushes the buffered text to disk, so the daemon started next reads the complete
    // configuration.
    file.close();
    // With --nofork the daemon stays the direct child of session_, so waiting for it and
    // terminating it act on the real process.
    session_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--config-file"), config});
    // A started process is not yet a listening one; the socket file shows that the daemon has got
    // as far as binding its address.
    if (!session_.waitForStarted(5000) || !wait_for_file(socket)) {
        return false;
    }
    // Set before environment() is called below, which copies it into the launcher's variables.
    session_address_ = QStringLiteral("unix:path=") + socket;

    launcher_.setProcessEnvironment(environment(QString()));
    launcher_.start(LAUNCHER, {QStringLiteral("--launch-immediately")});
    if (!launcher_.waitForStarted(5000)) {
        return false;
    }
    session_bus_ =
        QDBusConnection::connectToBus(session_address_, QStringLiteral("quillmere-test-session"));
    QElapsedTimer waited;
    waited.start();
    QString address;
    // The launcher may not own its bus name yet, so a failed call is repeated after 50 ms. The 20
    // second limit is tested between calls, so a blocking call can run past it.
    while (address.isEmpty() && waited.elapsed() < 20000) {
        const QDBusMessage reply = session_bus_->call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            address = reply.arguments().constFirst().toString();
        } else {
            QThread::msleep(50);
        }
    }
    if (address.isEmpty()) {
        return false;
    }
    bus_ = QDBusConnection::connectToBus(address, QStringLiteral("quillmere-test-accessibility"));
    return bus_->isConnected();
}

// Starts from the current process's variables and redirects those that lead to the user's own
// session. Programs under test need this same environment to meet the launcher on one bus.
QProcessEnvironment AccessibilityBus::environment(const QString& display) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_address_);
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       home_.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home_.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
    // An inherited accessibility bus address could lead a program straight to the desktop's bus,
    // past the one started here.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display.isEmpty()) {
        environment.remove(QStringLiteral("DISPLAY"));
    } else {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}

// Subscribing takes two steps: the registry is told which event classes are wanted, so that
// applications emit them, and then this connection is hooked up to the resulting signals.
bool AccessibilityBus::listen() {
    for (const char* event : {"object:", "window:", "focus:"}) {
        const QDBusMessage reply =
            call({REGISTRY, QStringLiteral("/org/a11y/atspi/registry")},
                 QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                 {QString::fromLatin1(event), QStringList(), QString()});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return false;
        }
    }
    const std::pair<const char*, std::vector<const char*>> heard[] = {
        {"org.a11y.atspi.Event.Object",
         {"TextChanged", "PropertyChange", "StateChanged", "ChildrenChanged", "TextCaretMoved",
          "TextSelectionChanged", "SelectionChanged", "ActiveDescendantChanged",
          "AttributesChanged", "VisibleDataChanged", "BoundsChanged", "ModelChanged",
          "Announcement"}},
        {"org.a11y.atspi.Event.Focus", {"Focus"}},
        {"org.a11y.atspi.Event.Window",
         {"Activate", "Deactivate", "Create", "Destroy", "Close", "Minimize", "Maximize", "Restore",
          "Move", "Resize", "Raise", "Lower"}}};
    for (const auto& [interface, members] : heard) {
        for (const char* member : members) {
            // Empty service and path match any sender and any object. The slot is looked up by its
            // text signature, so renaming record() or changing its parameter breaks this at run
            // time, not at compile time.
            if (!bus_->connect(QString(), QString(), QString::fromLatin1(interface),
                               QString::fromLatin1(member), this, SLOT(record(QDBusMessage)))) {
                return false;
            }
        }
    }
    return true;
}

// Runs when Qt delivers a signal, so events_ grows while the event loop turns. For arguments
// ("insert", 0, 5, "hello", (":1.7", path)), kind is "insert", data is ["hello"] and texts is
// ["insert", "hello", ":1.7"].
void AccessibilityBus::record(const QDBusMessage& message) {
    Event event{
        message.interface(), message.member(), {message.service(), message.path()}, {}, {}, {}};
    // The arguments of an AT-SPI event: kind, two details, the data, the sender's reference.
    const QVariantList arguments = message.arguments();
    if (!arguments.isEmpty()) {
        event.kind = arguments.constFirst().toString();
    }
    if (arguments.size() > 3) {
        collect(arguments.at(3), event.data);
    }
    for (const QVariant& argument : arguments) {
        collect(argument, event.texts);
    }
    events_.push_back(std::move(event));
}

// Blocks for at most five seconds without running the event loop. A timeout or a D-Bus error comes
// back as a message of error type, not as an exception.
QDBusMessage AccessibilityBus::call(const Object& object, const QString& interface,
                                    const QString& method, const QVariantList& arguments) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return bus_->call(message, QDBus::Block, 5000);
}

// Applications are the children of the registry's root object, so the ordinary child query serves
// here too.
std::vector<AccessibilityBus::Object> AccessibilityBus::applications() const {
    return children({REGISTRY, QStringLiteral("/org/a11y/atspi/accessible/root")});
}

// A failed call yields an empty list, just as an object without children does, so a vanished
// object does not stop a walk through tree().
std::vector<AccessibilityBus::Object> AccessibilityBus::children(const Object& object) const {
    const QDBusMessage reply = call(object, ACCESSIBLE, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return objects_in(reply.arguments().constFirst());
}

// Walks breadth first, using the result itself as the queue, with root at index 0. The limit also
// ends a walk through objects that refer back to each other, as repeats are not filtered. It is
// tested once per parent: with 4999 entries, a parent with 10 children still brings the total to
// 5009.
std::vector<AccessibilityBus::Object> AccessibilityBus::tree(const Object& root) const {
    std::vector<Object> all{root};
    // An index is used because push_back() may move the vector's storage, which would invalidate
    // iterators.
    for (std::size_t next = 0; next < all.size() && all.size() < 5000; ++next) {
        for (const Object& child : children(all[next])) {
            all.push_back(child);
        }
    }
    return all;
}

// Properties.Get wraps its result in a variant, which collect() unwraps; joining then turns the
// one-element list into a plain string.
QString AccessibilityBus::string_property(const Object& object, const QString& name) const {
    const QDBusMessage reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {ACCESSIBLE, name});
    QStringList texts;
    for (const QVariant& argument : reply.arguments()) {
        collect(argument, texts);
    }
    return texts.join(QString());
}

QString AccessibilityBus::name(const Object& object) const {
    return string_property(object, QStringLiteral("Name"));
}

QString AccessibilityBus::description(const Object& object) const {
    return string_property(object, QStringLiteral("Description"));
}

QString AccessibilityBus::role_name(const Object& object) const {
    const QDBusMessage reply = call(object, ACCESSIBLE, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

QStringList AccessibilityBus::interfaces(const Object& object) const {
    const QDBusMessage reply = call(object, ACCESSIBLE, QStringLiteral("GetInterfaces"));
    return reply.arguments().isEmpty() ? QStringList()
                                       : reply.arguments().constFirst().toStringList();
}

// Separates an object without the Text interface, which gives nullopt, from one whose text is
// empty, which gives an empty string.
std::optional<QString> AccessibilityBus::text(const Object& object) const {
    const QString interface = QStringLiteral("org.a11y.atspi.Text");
    if (!interfaces(object).contains(interface)) {
        return std::nullopt;
    }
    // Offsets 0 and -1 ask for the text from its start to its end.
    const QDBusMessage reply = call(object, interface, QStringLiteral("GetText"), {0, -1});
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

// The reply's map is flattened into alternating keys and values: {"tag": "p", "level": "2"}
// becomes ["tag", "p", "level", "2"].
QStringList AccessibilityBus::attributes(const Object& object) const {
    const QDBusMessage reply = call(object, ACCESSIBLE, QStringLiteral("GetAttributes"));
    QStringList texts;
    for (const QVariant& argument : reply.arguments()) {
        collect(argument, texts);
    }
    return texts;
}

// Gives the first match in breadth-first order, so the one nearest to root wins, and root itself
// can match. The whole tree is fetched before any comparison, which makes a search over many
// objects slow.
std::optional<AccessibilityBus::Object> AccessibilityBus::find(const Object& root,
                                                               const QString& role,
                                                               const QString& wanted) const {
    for (const Object& object : tree(root)) {
        // The role is compared first, which saves the name request for objects of another role.
        if (role_name(object) == role && name(object) == wanted) {
            return object;
        }
    }
    return std::nullopt;
}
