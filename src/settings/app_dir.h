#pragma once

#include <filesystem>
#include <vector>

namespace quillmere {

// The absolute directory of the running executable, asked afresh at each call; it never depends
// on the working directory. Needs the QCoreApplication to exist.
std::filesystem::path app_dir();

// The folders an install and the Debian package put the program into (/usr/bin, say).
std::vector<std::filesystem::path> installed_program_folders();

// The folder of the settings file and the crash log: `program_folder` while a file can be made
// there, or while the settings file in it can be rewritten in place (a file of the user's own,
// not merely one that all may write); otherwise `user_folder`,
// created here so that the first save and the first crash record find it. A program in one of
// `installed_folders` always takes `user_folder`, even run by root, who may write there: no file
// of a user's belongs among the package's. Installed copies thus keep their settings per user,
// while build folders and portable copies keep them beside the program.
std::filesystem::path settings_dir(
    const std::filesystem::path& program_folder, const std::filesystem::path& user_folder,
    const std::vector<std::filesystem::path>& installed_folders = {});

// The folder whose settings file is read while `chosen` (what settings_dir() gave) has none yet:
// `program_folder` when settings_dir() passed it over because nothing there can be written (a
// read-only mount), so that the settings found beside the program are used and the first save
// puts them into `chosen`; empty when there is no such folder to read first.
std::filesystem::path first_read_settings_dir(
    const std::filesystem::path& program_folder, const std::filesystem::path& chosen,
    const std::vector<std::filesystem::path>& installed_folders = {});

// The platform's per-user configuration folder (~/.config/Quillmere on Linux); also where the
// copies of saves rewritten in place are kept. Needs the QCoreApplication and its application name.
std::filesystem::path user_settings_dir();

// settings_dir() for the running program, with user_settings_dir().
std::filesystem::path settings_dir();
// first_read_settings_dir() for the running program and its settings_dir().
std::filesystem::path first_read_settings_dir(const std::filesystem::path& chosen);

}  // namespace quillmere
