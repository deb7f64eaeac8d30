#include "files/whole_file.h"

#include "files/write_target.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace quillmere {
namespace {

constexpr char SAVING_MARK[] = ".saving-";
constexpr qsizetype RANDOM_PART = 6;  // as QTemporaryFile's XXXXXX, which earlier versions used
constexpr int NAME_TRIES = 100;

QString qt_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::string words_for(int error) {
    return std::generic_category().message(error);
}

std::string random_part() {
    static constexpr std::string_view CHARACTERS =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string part;
    for (qsizetype i = 0; i < RANDOM_PART; ++i) {
        part += CHARACTERS[QRandomGenerator::global()->bounded(
            static_cast<quint32>(CHARACTERS.size()))];
    }
    return part;
}

// Writes the bytes and syncs them, so that a power cut never leaves the new name on missing
// content; returns the error met, or 0.
int write_through(int file, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return ::fsync(file) == 0 ? 0 : errno;
}

// Closes the file; returns `error`, or the close's own error when there was none before.
int closed(int file, int error) {
    if (::close(file) != 0 && error == 0) {
        return errno;
    }
    return error;
}

// A new file beside the target, under a name of its own; -1 with errno set when none can be made.
int make_temporary(const WriteTarget& target, std::string& name) {
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        name = target.name() + SAVING_MARK + random_part();
        const int file =
            ::openat(target.folder(), name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

// Gives `why` the words for `error`; false.
bool failed_with(std::string* why, int error) {
    if (why != nullptr) {
        *why = words_for(error);
    }
    return false;
}

// For a folder that takes no new file. The copy is whole before the file is touched, so a rewrite
// cut short leaves the bytes there for the reader to find; the file itself is truncated first, so
// that a cut one holds a part of the new text, never a mix of two that could read as whole.
bool rewrite_in_place(const WriteTarget& target, const std::string& bytes,
                      const std::filesystem::path& copy, std::string* why) {
    std::error_code ignored;
    std::filesystem::create_directories(copy.parent_path(), ignored);
    if (!replace_whole_file(copy, bytes, why)) {
        return false;
    }
    const int file = target.open_for_rewriting();
    if (file < 0) {
        return failed_with(why, errno);
    }
    const int error = closed(file, ::ftruncate(file, 0) == 0 ? write_through(file, bytes) : errno);
    if (error != 0) {
        return failed_with(why, error);  // the copy stays, holding what the file was cut from
    }
    std::filesystem::remove(copy, ignored);
    return true;
}

// The six random letters or digits that end a temporary file's name.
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
                        std::string* why, const ReplaceOptions& options) {
    // Most saves repeat what the file holds (a refresh that finds the balance unchanged), and a
    // rewrite costs a flush to disk; the size tells most changes apart without reading.
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!size_error && size == bytes.size() && read_whole_file(path) == bytes) {
        return true;
    }
    const WriteTarget target(
        path, options.follow_link ? WriteTarget::Links::follow_own : WriteTarget::Links::replace);
    if (!target.usable()) {
        if (why != nullptr) {
            *why = target.refusal();
        }
        return false;
    }
    std::string temporary;
    const int file = make_temporary(target, temporary);
    if (file < 0) {
        const int create_error = errno;
        if (options.in_place_copy.empty() || !target.may_write_into()) {
            return failed_with(why, create_error);
        }
        return rewrite_in_place(target, bytes, options.in_place_copy, why);
    }
    if (target.exists() && S_ISREG(target.existing().st_mode)) {
        ::fchmod(file, target.existing().st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    }
    int error = closed(file, write_through(file, bytes));
    if (error == 0 && ::renameat(target.folder(), temporary.c_str(), target.folder(),
                                 target.name().c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(target.folder(), temporary.c_str(), 0);
        return failed_with(why, error);
    }
    return true;
}

void remove_unfinished_replacements(const std::filesystem::path& path) {
    const WriteTarget target(path, WriteTarget::Links::follow_own);
    if (!target.usable()) {
        return;  // nothing of ours is written there
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(target.name()));
    const QString saving = name + QLatin1String(SAVING_MARK);
    const QDir folder(qt_path(target.folder_path()));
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
        const QString file = folder.filePath(candidate);
        if ((ours || is_earlier_temporary(rest)) && QFileInfo(file).ownerId() == ::geteuid()) {
            QFile::remove(file);
        }
    }
}

}  // namespace quillmere
