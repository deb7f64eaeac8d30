#pragma once

#include <QString>

namespace quillmere {

// The lock file of one claim, held through the kernel's lock on the open file (flock). The
// kernel lets it go when the process ends, however it ends, so whether the claim is held never
// depends on what the file says: a file left by a copy that crashed is taken at once, even when
// the process id written in it has since gone to another process. A folder, a link or any other
// entry in the lock's place is removed first. The file itself is removed on release.
class ClaimLock {
  public:
    enum class State {
        taken,           // this object holds the lock
        held_elsewhere,  // another open of the file holds it, in this process or another
        failed,          // no lock file can be had: error() says why
    };

    explicit ClaimLock(QString path);
    ~ClaimLock();
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    // Never waits for a holder.
    State take();
    void release();
    bool taken() const { return file_ >= 0; }
    const QString& path() const { return path_; }
    const QString& error() const { return error_; }

  private:
    // Where something else than a regular file stands in the lock's place.
    bool clear_stray_entry();

    QString path_;
    QString error_;
    int file_ = -1;
};

}  // namespace quillmere
