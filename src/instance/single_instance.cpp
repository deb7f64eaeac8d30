/*
 * Settles whether this start becomes the running copy for its settings file or hands its
 * activation token to the copy that already is. claim() alternates between trying the lock and
 * hand_over() until one of them decides or the time runs out. The copy that gets the lock runs a
 * HandoverServer on a second thread, whose signal reaches deliver() through this object's event
 * loop; a request nobody is connected for waits in held_request_. Shutdown goes in a fixed order:
 * answering ends, the server thread is joined, then the lock is given up.
 */
#include "instance/single_instance.h"

#include "instance/handover_message.h"
#include "instance/handover_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QLocalSocket>
#include <QMetaMethod>

#include <algorithm>

namespace quillmere {
namespace {

// Between a copy taking the lock and listening, or between it ending and unlocking.
constexpr std::chrono::milliseconds RETRY_PAUSE{20};

// Never negative, because Qt's socket waits take -1 as no time limit at all.
std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

int remaining_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(remaining(deadline).count());
}

}  // namespace

// lock_ is built from names_.lock_file, so names_ has to stay declared before it in the class.
SingleInstance::SingleInstance(const QString& settings_file, const QString& runtime_folder,
                               QObject* parent)
    : QObject(parent),
      names_(instance_names(settings_file, runtime_folder)),
      runtime_folder_(runtime_folder),
      lock_(names_.lock_file) {}

SingleInstance::~SingleInstance() {
    // The server thread has to be finished before its QThread member is destroyed, which Qt treats
    // as fatal while the thread runs.
    release();
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& activation_token,
                                            std::chrono::milliseconds bound) {
    failure_.clear();
    // The empty path needs its own test, since QDir takes it as the current directory, which
    // exists.
    if (runtime_folder_.isEmpty() || !QDir(runtime_folder_).exists()) {
        failure_ = QStringLiteral("no private runtime folder, so a second start is not noticed");
        return Claim::unguarded;
    }
    const QDeadlineTimer deadline(bound);
    for (;;) {
        switch (lock_.take()) {
            case ClaimLock::State::taken:
                // When listening fails the result is still first, because the lock is held;
                // failure() then carries the reason, so it can be set even on this result.
                listen();
                return Claim::first;
            case ClaimLock::State::failed:
                failure_ = QStringLiteral(
                               "cannot make the lock file %1 (%2), so a second start is not "
                               "noticed")
                               .arg(names_.lock_file, lock_.error());
                return Claim::unguarded;
            case ClaimLock::State::held_elsewhere:
                break;
        }
        // Each pass gets only what is left of the bound. The deadline is tested after the attempt,
        // so even a bound of zero tries the lock and the socket once.
        if (const Answer answer = hand_over(activation_token, remaining(deadline));
            answer != Answer::nobody) {
            return answered(answer, bound);
        }
        // Nobody listens: the holder is starting or ending.
        if (deadline.hasExpired()) {
            failure_ =
                QStringLiteral("another Quillmere holds %1 but does not listen for a second start")
                    .arg(names_.lock_file);
            return Claim::unanswered;
        }
        QThread::msleep(static_cast<unsigned long>(RETRY_PAUSE.count()));
    }
}

SingleInstance::Claim SingleInstance::answered(Answer answer, std::chrono::milliseconds bound) {
    switch (answer) {
        case Answer::taken:
            return Claim::handed_over;
        case Answer::refused:
            failure_ = QStringLiteral(
                "another Quillmere runs on this settings file but refused the hand-over");
            break;
        case Answer::late:
        case Answer::nobody: {
            // Fractional seconds with two significant digits: 1500 ms reads "1.5" and 2000 ms
            // reads "2".
            const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(bound);
            failure_ = QStringLiteral(
                           "another Quillmere runs on this settings file but did not answer "
                           "within %1 s")
                           .arg(seconds.count(), 0, 'g', 2);
            break;
        }
    }
    return Claim::unanswered;
}

SingleInstance::Answer SingleInstance::hand_over(const QByteArray& activation_token,
                                                 std::chrono::milliseconds bound) {
    // One deadline covers connecting, writing and reading together, so the steps cannot add up to
    // more than the bound.
    const QDeadlineTimer deadline(bound);
    QLocalSocket socket;
    socket.connectToServer(names_.server);
    if (!socket.waitForConnected(remaining_ms(deadline))) {
        return Answer::nobody;
    }
    socket.write(handover_request(activation_token));
    socket.waitForBytesWritten(remaining_ms(deadline));
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= MAX_HANDOVER_REQUEST &&
           socket.waitForReadyRead(remaining_ms(deadline))) {
        answer += socket.readAll();
    }
    // Takes in whatever is still buffered when the loop ends, as the comparison wants the whole
    // answer: one byte more or less makes it refused.
    answer += socket.readAll();
    if (answer == HANDOVER_ANSWER) {
        return Answer::taken;
    }
    if (!answer.isEmpty()) {
        return Answer::refused;
    }
    // Cut off without a word: a copy that is ending, or one busy with a flood of clients.
    return socket.state() == QLocalSocket::ConnectedState ? Answer::late : Answer::nobody;
}

void SingleInstance::listen() {
    // Created without a parent, because Qt does not move an object that has one to another thread.
    server_ = new HandoverServer(names_.server);
    server_->moveToThread(&server_thread_);
    connect(server_, &HandoverServer::activation_requested, this, &SingleInstance::deliver);
    server_thread_.setObjectName(QStringLiteral("hand-over"));
    server_thread_.start();
    bool listening = false;
    // Blocks until start() has run on the server's thread, so its result and error() are settled
    // when read here. The thread must already be running, and calling this from that thread would
    // deadlock.
    QMetaObject::invokeMethod(
        server_, [this] { return server_->start(); }, Qt::BlockingQueuedConnection, &listening);
    answering_ = true;
    if (!listening) {
        failure_ = QStringLiteral(
                       "cannot listen on %1 (%2), so a second start cannot reach "
                       "this one")
                       .arg(names_.server, server_->error());
    }
}

void SingleInstance::deliver(const QByteArray& token) {
    // Calls queued before stop_answering() can still arrive after it; the flag drops them.
    if (!answering_) {
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::activation_requested))) {
        emit activation_requested(token);
    } else {
        // Only the latest request is kept, and an empty token still counts as one, which is why
        // the field is optional.
        held_request_ = token;
    }
}

void SingleInstance::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&SingleInstance::activation_requested) && held_request_) {
        // Queued so that the token is emitted from the event loop and not from inside the caller's
        // connect().
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Emptied as it is read, so two connections made before the loop runs deliver the
                // request once.
                if (const auto token = std::exchange(held_request_, std::nullopt)) {
                    deliver(*token);
                }
            },
            Qt::QueuedConnection);
    }
}

void SingleInstance::stop_answering() {
    answering_ = false;
    held_request_.reset();
    if (server_ == nullptr) {
        return;
    }
    // The stop runs on the server's own thread, and blocking here means it is complete before
    // quit() ends that thread's loop.
    QMetaObject::invokeMethod(
        server_, [this] { server_->stop(); }, Qt::BlockingQueuedConnection);
    server_thread_.quit();
    server_thread_.wait();
    // Only after wait(): with its thread ended, nothing can still be running in the server.
    delete server_;
    server_ = nullptr;
}

void SingleInstance::stop_answering_when_closing(QObject* window) {
    window->installEventFilter(this);
}

bool SingleInstance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        stop_answering();
    }
    return QObject::eventFilter(watched, event);
}

void SingleInstance::release() {
    stop_answering();
    // The socket went first, so whoever takes the lock next finds no listener of ours.
    lock_.release();
}

}  // namespace quillmere
