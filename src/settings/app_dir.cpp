#include "settings/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quillmere {

std::filesystem::path app_dir() {
    const QString directory = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    return std::filesystem::path(QFile::encodeName(directory).toStdString());
}

}  // namespace quillmere
