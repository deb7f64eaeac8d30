#include "instance/single_instance.h"

#include "instance/handover_message.h"
#include "instance/handover_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

// Between a copy taking the lock and listening, or between it ending and unlocking.
constexpr std::chrono::milliseconds RETRY_PAUSE{20};
// Nobody can be taking over an unknown lock for longer.
constexpr std::chrono::milliseconds TAKE_OVER_STALE{5000};

int remaining_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// True when some process holds a lock on the file: QLockFile keeps one on its file for as long
// as it is locked, so a file nobody holds is left over, whatever it says.
bool held_by_someone(const QString& path) {
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const bool held = ::flock(file, LOCK_SH | LOCK_NB) != 0;
    ::close(file);
    return held;
}

bool remove_entry(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        return errno == ENOENT;
    }
    if (S_ISDIR(status.st_mode)) {
        return QDir(path).removeRecursively();
    }
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

}  // namespace

SingleInstance::SingleInstance(const QString& settings_file, const QString& runtime_folder,
                               QObject* parent)
    : QObject(parent),
      names_(instance_names(settings_file, runtime_folder)),
      runtime_folder_(runtime_folder),
      lock_(names_.lock_file) {
    // The lock is held for as long as the program runs, so its age says nothing: only a dead
    // owner makes it stale, or one that cannot be named (see take_over_unknown_lock).
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    release();
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& activation_token,
                                            std::chrono::milliseconds bound) {
    failure_.clear();
    if (runtime_folder_.isEmpty() || !QDir(runtime_folder_).exists()) {
        failure_ = QStringLiteral("no private runtime folder, so a second start is not noticed");
        return Claim::unguarded;
    }
    const QDeadlineTimer deadline(bound);
    bool unknown_before = false;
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
        switch (hand_over(activation_token, std::chrono::milliseconds(remaining_ms(deadline)))) {
            case Answer::taken:
                return Claim::handed_over;
            case Answer::refused:
                failure_ = QStringLiteral(
                    "another Quillmere runs on this settings file but refused the hand-over");
                return Claim::unanswered;
            case Answer::late: {
                const auto seconds =
                    std::chrono::duration_cast<std::chrono::duration<double>>(bound);
                failure_ = QStringLiteral(
                               "another Quillmere runs on this settings file but did not "
                               "answer within %1 s")
                               .arg(seconds.count(), 0, 'g', 2);
                return Claim::unanswered;
            }
            case Answer::nobody:
                break;
        }
        // Nobody listens: the holder is starting or ending, or the lock is a leftover that
        // names nobody. That one is taken over when it still looks so a moment later, since a
        // new holder writes its name just after making the file.
        const bool unknown = owner_unknown();
        if (unknown && unknown_before && take_over_unknown_lock()) {
            unknown_before = false;
            continue;
        }
        unknown_before = unknown;
        if (deadline.hasExpired()) {
            break;
        }
        QThread::msleep(static_cast<unsigned long>(RETRY_PAUSE.count()));
    }
    failure_ = owner_unknown() ? QStringLiteral(
                                     "cannot take over the lock file %1, which names no "
                                     "running Quillmere")
                                     .arg(names_.lock_file)
                               : QStringLiteral(
                                     "another Quillmere holds %1 but does not listen for a "
                                     "second start")
                                     .arg(names_.lock_file);
    return Claim::unanswered;
}

SingleInstance::Answer SingleInstance::hand_over(const QByteArray& activation_token,
                                                 std::chrono::milliseconds bound) {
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

bool SingleInstance::nobody_listens() {
    QLocalSocket socket;
    socket.connectToServer(names_.server);
    return !socket.waitForConnected(static_cast<int>(RETRY_PAUSE.count()));
}

bool SingleInstance::owner_unknown() {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application)) {
        return true;
    }
    // The runtime folder is this machine's own, so a lock naming another one is a stray.
    return !host.isEmpty() && host != QSysInfo::machineHostName();
}

bool SingleInstance::take_over_unknown_lock() {
    // Two starts that both find the stray must not both remove it: the second would remove the
    // first one's fresh lock.
    QLockFile taking_over(names_.lock_file + QStringLiteral(".takeover"));
    taking_over.setStaleLockTime(static_cast<int>(TAKE_OVER_STALE.count()));
    if (!taking_over.tryLock(0)) {
        return false;
    }
    return owner_unknown() && !held_by_someone(names_.lock_file) && nobody_listens() &&
           remove_entry(names_.lock_file);
}

void SingleInstance::listen() {
    server_ = new HandoverServer(names_.server);
    server_->moveToThread(&server_thread_);
    connect(server_, &HandoverServer::activation_requested, this, &SingleInstance::deliver);
    server_thread_.setObjectName(QStringLiteral("hand-over"));
    server_thread_.start();
    bool listening = false;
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
    if (!answering_) {
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::activation_requested))) {
        emit activation_requested(token);
    } else {
        held_request_ = token;
    }
}

void SingleInstance::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&SingleInstance::activation_requested) && held_request_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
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
    QMetaObject::invokeMethod(
        server_, [this] { server_->stop(); }, Qt::BlockingQueuedConnection);
    server_thread_.quit();
    server_thread_.wait();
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
    if (lock_.isLocked()) {
        lock_.unlock();
    }
}

}  // namespace quillmere
