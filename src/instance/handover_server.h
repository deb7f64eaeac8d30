#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace quillmere {

// The running copy's end of the hand-over. It lives on a thread of its own, so that it answers
// a second start at once even while the window's thread is held by a long wait; the request
// itself reaches the window later, through activation_requested(). Every call but the
// constructor belongs on that thread.
class HandoverServer : public QObject {
    Q_OBJECT
  public:
    // A client that has not sent its one line within `patience` is cut off, so that it cannot
    // hold a slot.
    static constexpr std::chrono::milliseconds REQUEST_PATIENCE{2000};

    explicit HandoverServer(QString name, std::chrono::milliseconds patience = REQUEST_PATIENCE);

    // Listens; false with error() set when that fails.
    bool start();
    // Stops listening and cuts off every client not answered yet.
    void stop();
    const QString& error() const { return error_; }

    // Silent clients held at once; the oldest goes when another comes, so that a flood of
    // connections can neither use up the process's files nor keep a real start out.
    static constexpr int MAX_HELD_CLIENTS = 16;

  signals:
    void activation_requested(const QByteArray& token);

  private:
    bool listen();
    // Qt closes the server after a failed accept (out of files, say) and says nothing.
    void keep_listening();
    void take_connections();
    void read_request(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString name_;
    std::chrono::milliseconds patience_;
    QString error_;
    QLocalServer* server_ = nullptr;
    QTimer* listen_watch_ = nullptr;
    std::deque<QLocalSocket*> held_;  // oldest first
};

}  // namespace quillmere
