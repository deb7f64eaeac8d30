#pragma once

#include <filesystem>

namespace quillmere {

// The absolute directory of the running executable, asked afresh at each call; it never depends
// on the working directory. Needs the QCoreApplication to exist.
std::filesystem::path app_dir();

}  // namespace quillmere
