#include "files/whole_file.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <fstream>
#include <iterator>
#include <system_error>

namespace quillmere {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

bool replace_whole_file(const std::filesystem::path& path, const std::string& bytes) {
    // Most saves repeat what the file holds (a refresh that finds the balance unchanged), and a
    // rewrite costs a flush to disk; the size tells most changes apart without reading.
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!size_error && size == bytes.size() && read_whole_file(path) == bytes) {
        return true;
    }
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path.native())));
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) shows in write()'s count: an error met while
    // a buffer is flushed at commit() is not reported, and the torn file would replace the old.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
    }
    return file.commit();
}

}  // namespace quillmere
