/*
 * Appends a block of bytes to a log with plain POSIX calls: open the path, inspect the descriptor,
 * then write in a loop.
 */
#include "crash/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere {

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 ends the loop too; retrying it could spin forever.
        if (written <= 0) {
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void append_to_log(const char* path, const char* data, std::size_t size) {
    const int fd =
        ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
               S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return;
    }
    // The checks read the open descriptor, not the path, so they describe the very file that is
    // written.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_nlink == 1) {
        write_all(fd, data, size);
    }
    ::close(fd);
}

}  // namespace quillmere
