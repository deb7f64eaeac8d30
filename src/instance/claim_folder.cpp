/*
 * Picks the user's folder by testing candidates on disk: the session folder is only checked, while
 * the fallback is created on demand and then has to pass the same check.
 */
#include "instance/claim_folder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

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

QString claim_folder(const QString& session_folder, const QString& fallback_folder) {
    if (private_folder(session_folder)) {
        return session_folder;
    }
    // Made private from the start; one that exists already must prove it is ours.
    ::mkdir(QFile::encodeName(fallback_folder).constData(), S_IRWXU);
    return private_folder(fallback_folder) ? fallback_folder : QString();
}

QString claim_folder() {
    const QString user = QString::number(::geteuid());
    return claim_folder(QStringLiteral("/run/user/") + user,
                        QStringLiteral("/tmp/quillmere-") + user);
}

}  // namespace quillmere
