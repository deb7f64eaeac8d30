#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

// Larger than any file the program reads could rightly be; a bigger one is read as unreadable.
inline constexpr std::size_t LARGEST_READ_FILE = std::size_t{16} * 1024 * 1024;

// The bytes of a regular file (a symbolic link is followed); nothing when it cannot be read: no
// file, a folder, a device or a pipe, a read that fails, a file over LARGEST_READ_FILE. Never
// throws, never waits on a pipe.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// How replace_whole_file treats a link and a folder that takes no new file.
struct ReplaceOptions {
    // A symbolic link the user made is followed and its target replaced; when false, the link
    // itself is replaced by the file.
    bool follow_link = true;
    // Where no file can be made beside the file (a read-only folder holding a writable file), the
    // file is rewritten in place only with this: a whole copy of the bytes is put here first and
    // removed once the file holds them, so that a rewrite cut short leaves the bytes whole here.
    // Its folder is made when missing. Empty: such a file is not written.
    std::filesystem::path in_place_copy;
};

// Makes the file hold exactly `bytes`, all or nothing: a temporary file beside it (the file's name
// followed by ".saving-" and six random letters or digits) is renamed over it, or, where no
// temporary file can be made, it is rewritten in place as `options` allows. A replaced file keeps
// its permissions; a new one is made 0600. Only what WriteTarget's rules allow is written: never
// through a link, into a pipe or a device, or over a file that someone else put there. A file
// that already holds the bytes is left as it is. Failures are silent; the return value says
// whether the file holds the bytes now, and on failure `why` (when given) receives the system's
// words for the cause ("No space left on device").
bool replace_whole_file(const std::filesystem::path& path, const std::string& bytes,
                        std::string* why = nullptr, const ReplaceOptions& options = {});

// Removes the temporary files that replacements of `path` left behind when the process was killed
// in the middle of one (beside the link's target, for a link the user made). Only for a file that
// no other process is replacing at the same time.
void remove_unfinished_replacements(const std::filesystem::path& path);

}  // namespace quillmere
