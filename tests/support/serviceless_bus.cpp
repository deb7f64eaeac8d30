#include "support/serviceless_bus.h"

#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace quillmere::testing {
namespace {

// Kept reachable from here until the very end, so that the leak check does not count them: a
// list of static storage would be gone before the check runs.
QList<QProcess*>& daemons() {
    static auto* started = new QList<QProcess*>;
    return *started;
}

}  // namespace

QString start_serviceless_bus(const QString& folder) {
    const QString socket = QDir(folder).filePath(QStringLiteral("bus"));
    const QString config_path = QDir(folder).filePath(QStringLiteral("bus.conf"));
    QFile config(config_path);
    if (!config.open(QIODevice::WriteOnly)) {
        return {};
    }
    config.write(QString::fromUtf8(SERVICELESS_BUS_CONFIG).arg(socket).toUtf8());
    config.close();
    auto* daemon = new QProcess;
    daemons().append(daemon);
    daemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config_path,
                   QStringLiteral("--print-address")});
    // It prints its address once it listens.
    if (!daemon->waitForStarted() || !daemon->waitForReadyRead(10000)) {
        return {};
    }
    return QStringLiteral("unix:path=") + socket;
}

}  // namespace quillmere::testing
