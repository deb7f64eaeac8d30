#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Makes the file hold exactly `bytes`, all or nothing: a temporary file beside it is renamed over
// it, or, where no temporary file can be made (a read-only folder holding a writable file), the
// file is rewritten in place. A file that already holds the bytes is left as it is. Failures are
// silent; the return value says whether the file holds the bytes now.
bool replace_whole_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillmere
