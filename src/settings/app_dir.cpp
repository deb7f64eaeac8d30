#include "settings/app_dir.h"

#include "files/write_target.h"
#include "settings/settings_map.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>

namespace quillmere {
namespace {

QString qt_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path std_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Tried rather than read from the permission bits: root ignores them, while a read-only mount
// or an immutable folder stops everyone.
bool can_make_files_in(const std::filesystem::path& folder) {
    QTemporaryFile probe(qt_path(folder / ".quillmere-XXXXXX"));
    return probe.open();
}

// Opened for appending, which neither truncates nor touches the file. Only a file that saves may
// write into counts: one of another user's, made writable for all, is not the user's to keep
// settings in.
bool can_rewrite_existing(const std::filesystem::path& file) {
    const WriteTarget target(file, WriteTarget::Links::follow_own);
    const int handle = target.may_write_into() ? target.open_for_appending() : -1;
    if (handle < 0) {
        return false;
    }
    ::close(handle);
    return true;
}

}  // namespace

std::filesystem::path app_dir() {
    return std_path(QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

std::vector<std::filesystem::path> installed_program_folders() {
    return {QUILLMERE_INSTALL_BINDIR, QUILLMERE_PACKAGE_BINDIR};
}

std::filesystem::path settings_dir(const std::filesystem::path& program_folder,
                                   const std::filesystem::path& user_folder,
                                   const std::vector<std::filesystem::path>& installed_folders) {
    const bool installed = std::find(installed_folders.begin(), installed_folders.end(),
                                     program_folder) != installed_folders.end();
    // Without a per-user folder the program folder stays: a relative path would put the files
    // in the working directory.
    if (user_folder.empty() ||
        (!installed && (can_make_files_in(program_folder) ||
                        can_rewrite_existing(program_folder / SETTINGS_FILE)))) {
        return program_folder;
    }
    // A failure here is left to the saves, which fail silently as everywhere else.
    QDir().mkpath(qt_path(user_folder));
    return user_folder;
}

std::filesystem::path first_read_settings_dir(
    const std::filesystem::path& program_folder, const std::filesystem::path& chosen,
    const std::vector<std::filesystem::path>& installed_folders) {
    const bool installed = std::find(installed_folders.begin(), installed_folders.end(),
                                     program_folder) != installed_folders.end();
    if (installed || chosen == program_folder) {
        return {};
    }
    return program_folder;
}

std::filesystem::path first_read_settings_dir(const std::filesystem::path& chosen) {
    return first_read_settings_dir(app_dir(), chosen, installed_program_folders());
}

std::filesystem::path user_settings_dir() {
    return std_path(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

std::filesystem::path settings_dir() {
    return settings_dir(app_dir(), user_settings_dir(), installed_program_folders());
}

}  // namespace quillmere
