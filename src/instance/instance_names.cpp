#include "instance/instance_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace quillmere {
namespace {

// The file itself is often not written yet on a first start, so its folder is resolved.
QString canonical_file(const QString& settings_file) {
    const QFileInfo file(settings_file);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) {
        return QDir::cleanPath(file.absoluteFilePath());
    }
    return folder + QLatin1Char('/') + file.fileName();
}

}  // namespace

InstanceNames instance_names(const QString& settings_file, const QString& runtime_folder) {
    // 80 bits keep apart any files one user has, and the socket path well inside its limit.
    const QByteArray digest =
        QCryptographicHash::hash(canonical_file(settings_file).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(20);
    const QString stem =
        runtime_folder + QStringLiteral("/quillmere-") + QString::fromLatin1(digest);
    return {stem + QStringLiteral(".lock"), stem + QStringLiteral(".socket")};
}

}  // namespace quillmere
