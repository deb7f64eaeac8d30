#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

#include <vector>

namespace quillmere::testing {

// A small tmpfs mounted over a folder, in a mount namespace the calling thread enters for good,
// so that a full or read-only disk can be had without touching a real one. Needs the right to
// make mount namespaces (root, as the tests run); mounted() says whether it worked.
class SmallTmpfs {
  public:
    SmallTmpfs(const QString& folder, int kibibytes) : folder_(QFile::encodeName(folder)) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }

    // Takes up every free block with a file of its own; true once a write has been refused.
    bool fill() {
        QFile filler(QFile::decodeName(folder_) + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return false;
        }
        const std::vector<char> block(4096, 'f');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block.data(), static_cast<qint64>(block.size())) !=
                static_cast<qint64>(block.size())) {
                return true;
            }
        }
        return false;
    }

    // Makes the disk read-only: nothing in it can be made, changed or removed.
    bool make_read_only() {
        return ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    QByteArray folder_;
    bool mounted_ = false;
};

}  // namespace quillmere::testing
