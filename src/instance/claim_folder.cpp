#include "instance/claim_folder.h"

#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quillmere {
namespace {

// A folder (through links, which only its owner could have made in a folder that is theirs)
// that belongs to this user and that everyone may not write into, so that no stranger can move
// or replace what is in it. Its group may: where each user has a group of their own, home
// folders often let it.
QString folder_kept_by_user(const QString& folder) {
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    struct stat status {};
    if (resolved.isEmpty() || ::stat(QFile::encodeName(resolved).constData(), &status) != 0) {
        return {};
    }
    const bool kept =
        S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & S_IWOTH) == 0;
    return kept ? resolved : QString();
}

// Made private from the start; one that exists already must prove it is the user's.
QString made_folder(const QString& folder) {
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    return folder;
}

// ~/.cache/Quillmere/claims: few folders deep, since a local socket's path has room for 107
// bytes.
QString home_claim_folder(const QString& home_folder) {
    QString folder = folder_kept_by_user(home_folder);
    for (const QLatin1String part : {QLatin1String(".cache"), QLatin1String("Quillmere")}) {
        if (folder.isEmpty()) {
            return {};
        }
        folder = folder_kept_by_user(made_folder(folder + QLatin1Char('/') + part));
    }
    if (folder.isEmpty()) {
        return {};
    }
    const QString claims = made_folder(folder + QStringLiteral("/claims"));
    return private_folder(claims) ? claims : QString();
}

QString account_home_folder() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return QFile::decodeName(found->pw_dir);
}

}  // namespace

bool private_folder(const QString& folder) {
    struct stat status {};
    // lstat reports a link as itself, so a link to a good folder fails the directory test below.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &status) != 0) {
        return false;
    }
    // Mode 0700 passes; 0750 fails on its group bits.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString claim_folder(const QString& session_folder, const QString& home_folder) {
    if (private_folder(session_folder)) {
        return session_folder;
    }
    return home_folder.isEmpty() ? QString() : home_claim_folder(home_folder);
}

QString claim_folder() {
    return claim_folder(QStringLiteral("/run/user/") + QString::number(::geteuid()),
                        account_home_folder());
}

}  // namespace quillmere
