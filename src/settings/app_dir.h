#pragma once

#include <filesystem>

namespace quillmere {

// The absolute directory of the running executable, asked afresh at each call; it never depends
// on the working directory. Needs the QCoreApplication to exist.
std::filesystem::path app_dir();

// The folder of the settings file and the crash log: `program_folder` while a file can be made
// there, or while the settings file in it can be rewritten in place; otherwise `user_folder`,
// created here so that the first save and the first crash record find it. Installed copies
// (under /usr/bin, say) thus keep their settings per user, while build folders and portable
// copies keep them beside the program.
std::filesystem::path settings_dir(const std::filesystem::path& program_folder,
                                   const std::filesystem::path& user_folder);

// settings_dir() for the running program, with the platform's per-user configuration folder
// (~/.config/Quillmere on Linux). Needs the QCoreApplication and its application name.
std::filesystem::path settings_dir();

}  // namespace quillmere
