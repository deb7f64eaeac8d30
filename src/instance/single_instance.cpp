#include "instance/single_instance.h"

#include "instance/handover_message.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace quillmere {
namespace {

// A client that has not sent its one line by then is cut off, so that it cannot hold a slot.
constexpr std::chrono::milliseconds REQUEST_PATIENCE{2000};
// Between a copy taking the lock and listening, or between it closing and unlocking.
constexpr std::chrono::milliseconds RETRY_PAUSE{20};

int remaining_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

SingleInstance::SingleInstance(const QString& settings_file, const QString& runtime_folder,
                               QObject* parent)
    : QObject(parent),
      names_(instance_names(settings_file, runtime_folder)),
      runtime_folder_(runtime_folder),
      lock_(names_.lock_file) {
    // The lock is held for as long as the program runs, so its age says nothing: only a dead
    // owner makes it stale.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that whoever takes the lock next finds no listener
    // of ours.
    delete server_;
    server_ = nullptr;
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& activation_token,
                                            std::chrono::milliseconds bound) {
    failure_.clear();
    if (runtime_folder_.isEmpty() || !QDir(runtime_folder_).exists()) {
        failure_ = QStringLiteral("no per-user runtime folder, so a second start is not noticed");
        return Claim::unguarded;
    }
    const QDeadlineTimer deadline(bound);
    for (;;) {
        if (lock_.tryLock(0)) {
            listen();
            return Claim::first;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            failure_ = QStringLiteral(
                           "cannot make the lock file %1, so a second start is not "
                           "noticed")
                           .arg(names_.lock_file);
            return Claim::unguarded;
        }
        if (hand_over(activation_token, std::chrono::milliseconds(remaining_ms(deadline)))) {
            return Claim::handed_over;
        }
        if (!failure_.isEmpty() || deadline.hasExpired()) {
            break;
        }
        QThread::msleep(static_cast<unsigned long>(RETRY_PAUSE.count()));
    }
    if (failure_.isEmpty()) {
        failure_ = QStringLiteral(
                       "another Quillmere holds %1 but does not listen for a second "
                       "start")
                       .arg(names_.lock_file);
    }
    return Claim::unanswered;
}

// False with failure_ empty when nobody listens yet (or any more): worth another try.
bool SingleInstance::hand_over(const QByteArray& activation_token,
                               std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    QLocalSocket socket;
    socket.connectToServer(names_.server);
    if (!socket.waitForConnected(remaining_ms(deadline))) {
        return false;
    }
    socket.write(handover_request(activation_token));
    socket.waitForBytesWritten(remaining_ms(deadline));
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= MAX_HANDOVER_REQUEST &&
           socket.waitForReadyRead(remaining_ms(deadline))) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (answer == HANDOVER_ANSWER) {
        return true;
    }
    if (deadline.hasExpired()) {
        const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(bound);
        failure_ = QStringLiteral(
                       "another Quillmere runs on this settings file but did not answer "
                       "within %1 s; it may be busy, try again")
                       .arg(seconds.count(), 0, 'g', 2);
    } else {
        failure_ = QStringLiteral(
            "another Quillmere runs on this settings file but refused the hand-over");
    }
    return false;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    // Only this user may connect, whatever the runtime folder allows.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left there belongs to a copy that died.
    QLocalServer::removeServer(names_.server);
    if (!server_->listen(names_.server)) {
        failure_ = QStringLiteral(
                       "cannot listen on %1 (%2), so a second start cannot reach "
                       "this one")
                       .arg(names_.server, server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::take_connection);
}

void SingleInstance::take_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        socket->setReadBufferSize(MAX_HANDOVER_REQUEST + 1);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
        QTimer::singleShot(REQUEST_PATIENCE, socket, [socket] { socket->abort(); });
        read_request(socket);
    }
}

void SingleInstance::read_request(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    if (!socket->canReadLine()) {
        // The read buffer stops one byte past the longest request.
        if (socket->bytesAvailable() > MAX_HANDOVER_REQUEST) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QByteArray line = socket->readLine(MAX_HANDOVER_REQUEST + 1);
    const auto token = socket->bytesAvailable() == 0 ? read_handover_request(line) : std::nullopt;
    if (!token) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(HANDOVER_ANSWER);
    socket->flush();
    socket->disconnectFromServer();
    emit activation_requested(*token);
}

}  // namespace quillmere
