#include "files/whole_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quillmere {
namespace {

constexpr char SAVING_MARK[] = ".saving-";
constexpr qsizetype RANDOM_PART = 6;  // QTemporaryFile's XXXXXX

QString qt_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path std_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A symbolic link stays a link: the file it names is the one replaced.
QString replaced_file(const QString& name) {
    const QFileInfo info(name);
    if (!info.isSymLink()) {
        return name;
    }
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

bool write_all(QFile& file, const std::string& bytes) {
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size()) &&
           file.flush();
}

// On disk before the rename, so that a power cut never leaves the new name on missing content.
// Returns the error met, or an empty text.
QString sync_to_disk(QFile& file) {
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        return QString::fromStdString(std::generic_category().message(errno));
    }
#endif
    return {};
}

// Writes the bytes and syncs them; returns the error met, or an empty text.
QString write_through(QFile& file, const std::string& bytes) {
    if (!write_all(file, bytes)) {
        return file.errorString();
    }
    return sync_to_disk(file);
}

// The six characters QTemporaryFile puts in place of XXXXXX: letters and digits.
bool is_random_part(QStringView part) {
    if (part.size() != RANDOM_PART) {
        return false;
    }
    for (const QChar c : part) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
            return false;
        }
    }
    return true;
}

// Earlier versions left "<name>.XXXXXX". A word of six letters ("backup") may be a copy the user
// made, so only a name that mixes letters and digits, as a random one nearly always does, goes.
bool is_earlier_temporary(QStringView part) {
    bool digit = false;
    bool letter = false;
    for (const QChar c : part) {
        (c.isDigit() ? digit : letter) = true;
    }
    return is_random_part(part) && digit && letter;
}

}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    try {
        const QString name = qt_path(path);
        // A folder, a device or a pipe is not a file to read whole; opening a pipe would wait
        // for a writer, and a device may never end.
        if (!QFileInfo(name).isFile()) {
            return std::nullopt;
        }
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            return std::nullopt;
        }
        std::string text;
        std::array<char, 65536> chunk{};
        for (;;) {
            const qint64 got = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
            if (got < 0) {
                return std::nullopt;
            }
            if (got == 0) {
                return text;
            }
            if (text.size() + static_cast<std::size_t>(got) > LARGEST_READ_FILE) {
                return std::nullopt;
            }
            text.append(chunk.data(), static_cast<std::size_t>(got));
        }
    } catch (...) {
        // Out of memory, say: unreadable like any other failure.
        return std::nullopt;
    }
}

bool replace_whole_file(const std::filesystem::path& path, const std::string& bytes,
                        std::string* why, bool follow_link) {
    const auto failed = [why](const QString& cause) {
        if (why != nullptr) {
            *why = cause.toStdString();
        }
        return false;
    };
    // Most saves repeat what the file holds (a refresh that finds the balance unchanged), and a
    // rewrite costs a flush to disk; the size tells most changes apart without reading.
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!size_error && size == bytes.size() && read_whole_file(path) == bytes) {
        return true;
    }
    const QString target = follow_link ? replaced_file(qt_path(path)) : qt_path(path);
    const QFileInfo existing(target);
    if (existing.isDir() && !existing.isSymLink()) {
        return failed(QStringLiteral("Is a directory"));
    }
    QTemporaryFile temporary(target + QLatin1String(SAVING_MARK) + QStringLiteral("XXXXXX"));
    if (temporary.open()) {
        if (existing.exists() && !existing.isSymLink()) {
            temporary.setPermissions(existing.permissions());
        }
        if (const QString error = write_through(temporary, bytes); !error.isEmpty()) {
            return failed(error);  // the temporary file goes with its object
        }
        temporary.close();
        std::error_code rename_error;
        std::filesystem::rename(std_path(temporary.fileName()), std_path(target), rename_error);
        if (rename_error) {
            return failed(QString::fromStdString(rename_error.message()));
        }
        temporary.setAutoRemove(false);
        return true;
    }
    // No file can be made in the folder; a file there that may be written is rewritten in place.
    if (!existing.isFile() || (!follow_link && existing.isSymLink())) {
        return failed(temporary.errorString());
    }
    QFile in_place(target);
    if (!in_place.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failed(in_place.errorString());
    }
    const QString error = write_through(in_place, bytes);
    return error.isEmpty() || failed(error);
}

void remove_unfinished_replacements(const std::filesystem::path& path) {
    const QFileInfo file(replaced_file(qt_path(path)));
    const QString name = file.fileName();
    const QString saving = name + QLatin1String(SAVING_MARK);
    const QDir folder = file.absoluteDir();
    // Matched here rather than by a name filter, which QDir turns into a regular expression: its
    // compiler would be loaded and run at every start for this one look.
    const QString prefix = name + QLatin1Char('.');
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& candidate : entries) {
        if (!candidate.startsWith(prefix, Qt::CaseInsensitive)) {
            continue;
        }
        const QStringView rest = QStringView(candidate).mid(name.size() + 1);
        const bool ours = candidate.startsWith(saving) &&
                          is_random_part(QStringView(candidate).mid(saving.size()));
        if (ours || is_earlier_temporary(rest)) {
            QFile::remove(folder.filePath(candidate));
        }
    }
}

}  // namespace quillmere
