/*
 * Settles whether a name may be written to and keeps its folder open, so that later calls reach
 * the file through that descriptor and not through a path looked up again. The constructor has
 * look_at record what stands under the name, or a refusal; a link to be followed passes through
 * follow, which calls look_at again for the link's target. The opening functions rely on that
 * record, then check the file they actually opened, as the name may have changed hands since.
 */
#include "files/write_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <system_error>

namespace quillmere {
namespace {

bool owned_by_user(const struct stat& info) {
    return info.st_uid == ::geteuid();
}

}  // namespace

WriteTarget::WriteTarget(const std::filesystem::path& path, Links links) {
    const std::filesystem::path folder = path.parent_path();
    folder_path_ = folder.empty() ? std::filesystem::path(".") : folder;
    look_at(folder_path_, path.filename().string(), links, false);
}

WriteTarget::~WriteTarget() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void WriteTarget::refuse(int error) {
    refusal_ = std::generic_category().message(error);
}

// `folder` is opened from the folder held so far (the link's, when following one).
void WriteTarget::look_at(const std::filesystem::path& folder, const std::string& name, Links links,
                          bool through_link) {
    const int base = folder_ >= 0 ? folder_ : AT_FDCWD;
    const int opened =
        ::openat(base, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Kept at once, because the close below may overwrite errno.
    const int open_error = errno;
    if (folder_ >= 0) {
        ::close(folder_);
    }
    folder_ = opened;
    if (folder_ < 0) {
        return refuse(open_error);
    }
    name_ = name;
    if (name_.empty() || name_ == "." || name_ == "..") {
        return refuse(EISDIR);
    }
    struct stat folder_info {};
    if (::fstat(folder_, &folder_info) != 0) {
        return refuse(errno);
    }
    // Mode 0755 passes, 0775 does not: a group that can write here could swap the files.
    folder_is_users_alone_ =
        owned_by_user(folder_info) && (folder_info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (::fstatat(folder_, name_.c_str(), &existing_, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return;  // a new file
        }
        return refuse(errno);
    }
    exists_ = true;
    // Another owner's file is tolerated in a folder only the user can write to, though
    // may_write_into still bars writing into it.
    const bool put_by_another = !owned_by_user(existing_) && !folder_is_users_alone_;
    if (S_ISDIR(existing_.st_mode)) {
        return refuse(EISDIR);
    }
    if (S_ISLNK(existing_.st_mode)) {
        if (links == Links::replace) {
            if (put_by_another) {
                refuse(EPERM);
            }
            return;
        }
        // Only one link is followed: if a leads to b and b is itself a link, b is refused.
        if (through_link) {
            return refuse(ELOOP);
        }
        // Also in a folder of the user's alone: a link root made there is not the user's choice.
        if (!owned_by_user(existing_)) {
            return refuse(EPERM);
        }
        return follow(links);
    }
    if (!S_ISREG(existing_.st_mode) || put_by_another) {
        return refuse(EPERM);
    }
}

void WriteTarget::follow(Links links) {
    const int link = ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) {
        return refuse(errno);
    }
    // Read through the link that was opened: one put in its place since is checked again here.
    std::array<char, PATH_MAX> target{};
    struct stat info {};
    ssize_t size = -1;
    if (::fstat(link, &info) == 0 && S_ISLNK(info.st_mode) && owned_by_user(info)) {
        // The empty path makes readlinkat read the opened link itself.
        size = ::readlinkat(link, "", target.data(), target.size());
    }
    ::close(link);
    // A target that fills the buffer may have been cut short, so it is refused; size is still -1
    // when the check above failed.
    if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) {
        return refuse(EPERM);
    }
    const std::filesystem::path to(std::string(target.data(), static_cast<std::size_t>(size)));
    const std::filesystem::path to_folder = to.parent_path();
    if (to.is_absolute()) {
        folder_path_ = to_folder;
    } else if (!to_folder.empty()) {
        folder_path_ /= to_folder;
    }
    // Cleared for a link whose target is missing: look_at then returns early, and the link must
    // not count as the existing file.
    exists_ = false;
    look_at(to_folder, to.filename().string(), links, true);
}

// With a second hard link, writing in place would also change the file under its other name,
// perhaps outside this folder.
bool WriteTarget::may_write_into() const {
    return usable() && exists_ && S_ISREG(existing_.st_mode) && owned_by_user(existing_) &&
           (existing_.st_nlink == 1 || folder_is_users_alone_);
}

int WriteTarget::open_checked(int flags) const {
    if (!usable() || (exists_ && !may_write_into())) {
        errno = EPERM;
        return -1;
    }
    // Not blocking: a pipe swapped in meanwhile must not hold the writer until it is refused.
    const int file =
        ::openat(folder_, name_.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (file < 0) {
        return -1;
    }
    struct stat opened {};
    // Asked of the descriptor, so the answer holds for the very file the caller will write.
    if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || !owned_by_user(opened) ||
        (opened.st_nlink != 1 && !folder_is_users_alone_)) {
        ::close(file);
        errno = EPERM;
        return -1;
    }
    return file;
}

int WriteTarget::open_for_appending() const {
    return open_checked(O_RDWR | O_APPEND | O_CREAT);
}

int WriteTarget::open_for_rewriting() const {
    if (!exists_) {
        errno = ENOENT;
        return -1;
    }
    // Opened without O_TRUNC, so a file that fails the checks keeps its content; rewrite_in_place
    // truncates afterwards.
    return open_checked(O_WRONLY);
}

}  // namespace quillmere
