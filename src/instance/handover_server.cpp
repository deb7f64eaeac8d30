#include "instance/handover_server.h"

#include "instance/handover_message.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace quillmere {
namespace {

// How soon a server that Qt closed listens again; a second start keeps trying for longer.
constexpr std::chrono::milliseconds LISTEN_CHECK{500};

}  // namespace

HandoverServer::HandoverServer(QString name, std::chrono::milliseconds patience)
    : name_(std::move(name)), patience_(patience) {}

bool HandoverServer::start() {
    server_ = new QLocalServer(this);
    // Only this user may connect, whatever the folder allows.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandoverServer::take_connections);
    listen_watch_ = new QTimer(this);
    listen_watch_->setInterval(LISTEN_CHECK);
    listen_watch_->setTimerType(Qt::VeryCoarseTimer);
    connect(listen_watch_, &QTimer::timeout, this, &HandoverServer::keep_listening);
    listen_watch_->start();
    return listen();
}

void HandoverServer::stop() {
    delete listen_watch_;
    listen_watch_ = nullptr;
    for (QLocalSocket* socket : std::exchange(held_, {})) {
        socket->abort();
    }
    // Its clients go with it.
    delete server_;
    server_ = nullptr;
}

bool HandoverServer::listen() {
    // The lock is ours, so a socket file there belongs to a copy that died, or to the server
    // that Qt closed.
    QLocalServer::removeServer(name_);
    if (server_->listen(name_)) {
        error_.clear();
        return true;
    }
    error_ = server_->errorString();
    return false;
}

void HandoverServer::keep_listening() {
    if (server_ == nullptr || server_->isListening()) {
        return;
    }
    // Out of files: the oldest silent client makes room.
    while (!listen() && !held_.empty()) {
        drop(held_.front());
    }
}

void HandoverServer::take_connections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (held_.size() >= MAX_HELD_CLIENTS) {
            drop(held_.front());
        }
        held_.push_back(socket);
        socket->setReadBufferSize(MAX_HANDOVER_REQUEST + 1);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
        QTimer::singleShot(patience_, socket, [this, socket] { drop(socket); });
        read_request(socket);
    }
    keep_listening();
}

void HandoverServer::read_request(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    if (!socket->canReadLine()) {
        // The read buffer stops one byte past the longest request.
        if (socket->bytesAvailable() > MAX_HANDOVER_REQUEST) {
            drop(socket);
        }
        return;
    }
    const QByteArray line = socket->readLine(MAX_HANDOVER_REQUEST + 1);
    const auto token = socket->bytesAvailable() == 0 ? read_handover_request(line) : std::nullopt;
    if (!token) {
        drop(socket);
        return;
    }
    if (const auto held = std::find(held_.begin(), held_.end(), socket); held != held_.end()) {
        held_.erase(held);
    }
    socket->write(HANDOVER_ANSWER);
    socket->flush();
    socket->disconnectFromServer();
    emit activation_requested(*token);
}

void HandoverServer::drop(QLocalSocket* socket) {
    const auto held = std::find(held_.begin(), held_.end(), socket);
    if (held == held_.end()) {
        return;
    }
    held_.erase(held);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace quillmere
