#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace quillmere {

// Where a write to a path may land. The program's files may sit in a folder that other users can
// write (a sticky /tmp, a shared folder), where one of them could put a link, a pipe or a file of
// their own under a name the program writes. So the folder is opened once, its entry looked at
// without following it, and everything after goes through that folder:
//  - a regular file is written, never a pipe, a device or a socket;
//  - a symbolic link is followed only when the user made it (dotfiles linked elsewhere) and it
//    leads straight to the file, not to another link; with Links::replace a link is never
//    followed, the link itself is what a replacement replaces;
//  - a file (or link) that another user owns is left alone, unless the folder is the user's
//    alone, where only the user or root can have put it;
//  - a file is written into (rather than replaced) only when the user owns it and, in a folder
//    others can write, when no other name shares it (a hard link to another file of the user's).
// Everything fails safe: what the rules refuse is not written, and refusal() says why.
class WriteTarget {
  public:
    enum class Links { follow_own, replace };

    WriteTarget(const std::filesystem::path& path, Links links);
    ~WriteTarget();
    WriteTarget(const WriteTarget&) = delete;
    WriteTarget& operator=(const WriteTarget&) = delete;

    // False when the rules refuse the path; refusal() then holds the system's words for it.
    bool usable() const { return refusal_.empty(); }
    const std::string& refusal() const { return refusal_; }

    // The folder the file is in, held open (after a followed link, the link's target's folder),
    // its path, and the file's name in it.
    int folder() const { return folder_; }
    const std::filesystem::path& folder_path() const { return folder_path_; }
    const std::string& name() const { return name_; }

    // What the folder held under the name when it was looked at (not followed).
    bool exists() const { return exists_; }
    const struct stat& existing() const { return existing_; }

    // Whether the rules allow writing into the existing file, not only replacing it.
    bool may_write_into() const;

    // Opens the file to write into, for appending (created 0600 when missing) or from its start
    // (only when it exists). Checked again once open, so a file swapped in meanwhile is refused:
    // -1 on refusal or failure, with errno set.
    int open_for_appending() const;
    int open_for_rewriting() const;

  private:
    void look_at(const std::filesystem::path& folder, const std::string& name, Links links,
                 bool through_link);
    void follow(Links links);
    void refuse(int error);
    int open_checked(int flags) const;

    int folder_ = -1;
    std::filesystem::path folder_path_;
    std::string name_;
    bool folder_is_users_alone_ = false;
    bool exists_ = false;
    struct stat existing_ {};
    std::string refusal_;
};

}  // namespace quillmere
