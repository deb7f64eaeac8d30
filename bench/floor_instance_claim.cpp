// The floor window's one-copy claim (bench_bare_window --claim), in a module of its own so that
// QtNetwork loads only in the rows that claim: a lock file and a local server listening beside
// it, in the per-user runtime folder, as the program has.

#include <QLocalServer>
#include <QLockFile>
#include <QStandardPaths>
#include <QString>

// 0 when the lock is taken and the server listens. Both stay until the process ends.
extern "C" Q_DECL_EXPORT int floor_claim_instance() {
    const QString stem = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                         QStringLiteral("/quillmere-bench-floor");
    auto* lock = new QLockFile(stem + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, as the benchmark ends each run with SIGTERM.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return 1;
    }
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(stem + QStringLiteral(".socket"));
    return server->listen(stem + QStringLiteral(".socket")) ? 0 : 2;
}
