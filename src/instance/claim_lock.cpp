#include "instance/claim_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace quillmere {
namespace {

// Each pass ends in a decision unless the entry changed under it; it cannot keep changing for
// long, since only a start that holds the lock or the folder's lock changes it.
constexpr int MAX_PASSES = 64;

QString system_words(int cause) {
    return QString::fromStdString(std::generic_category().message(cause));
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `native` still names the open file: a holder that let go removes its file, so the
// file opened just before that is no lock any more, even once it can be locked.
bool still_named(const QByteArray& native, int file) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(file, &opened) == 0 && ::lstat(native.constData(), &named) == 0 &&
           same_file(opened, named);
}

bool remove_entry(const QString& path, const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) {
        return QDir(path).removeRecursively();
    }
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// For whoever looks: the holder's process id, as Qt's lock files start.
void note_holder(int file) {
    const QByteArray line = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(file, 0) == 0) {
        // Nothing depends on these words; a full disk only leaves the file empty.
        [[maybe_unused]] const auto written = ::write(file, line.constData(), line.size());
    }
}

}  // namespace

ClaimLock::ClaimLock(QString path) : path_(std::move(path)) {}

ClaimLock::~ClaimLock() {
    release();
}

ClaimLock::State ClaimLock::take() {
    if (taken()) {
        return State::taken;
    }
    error_.clear();
    const QByteArray native = QFile::encodeName(path_);
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        if (!clear_stray_entry()) {
            return State::failed;
        }
        const int file = ::open(native.constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (file < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == EINTR) {
                continue;  // a stray came between the look and the open
            }
            error_ = system_words(errno);
            return State::failed;
        }
        struct stat opened {};
        if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(file);
            continue;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            ::close(file);
            if (cause == EWOULDBLOCK) {
                return State::held_elsewhere;
            }
            if (cause == EINTR) {
                continue;
            }
            error_ = system_words(cause);
            return State::failed;
        }
        if (!still_named(native, file)) {
            ::close(file);
            continue;
        }
        note_holder(file);
        file_ = file;
        return State::taken;
    }
    error_ = QStringLiteral("it kept changing");
    return State::failed;
}

void ClaimLock::release() {
    if (!taken()) {
        return;
    }
    // Removed while still held, so that a start that opens it now finds it gone once it can
    // lock it, and makes a new one.
    const QByteArray native = QFile::encodeName(path_);
    if (still_named(native, file_)) {
        ::unlink(native.constData());
    }
    ::close(file_);
    file_ = -1;
}

bool ClaimLock::clear_stray_entry() {
    const QByteArray native = QFile::encodeName(path_);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        error_ = system_words(errno);
        return false;
    }
    if (S_ISREG(entry.st_mode)) {
        return true;
    }
    // Two starts that both find the stray must not both remove what stands there: the second
    // would remove the first one's fresh lock file. The folder's own lock keeps them apart.
    const QByteArray folder_name = QFile::encodeName(QFileInfo(path_).absolutePath());
    const int folder = ::open(folder_name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error_ = system_words(errno);
        return false;
    }
    bool cleared = true;
    if (::flock(folder, LOCK_EX) != 0) {
        error_ = system_words(errno);
        cleared = false;
    } else if (::lstat(native.constData(), &entry) == 0 && !S_ISREG(entry.st_mode) &&
               !remove_entry(path_, entry)) {
        error_ = QStringLiteral("cannot remove what stands in its place");
        cleared = false;
    }
    ::close(folder);
    return cleared;
}

}  // namespace quillmere
