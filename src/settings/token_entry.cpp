#include "settings/token_entry.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringDecoder>

#include <system_error>

namespace quillmere {
namespace {

// The file itself is often not written yet on a first start, so its folder is resolved.
std::filesystem::path resolved_file(const std::filesystem::path& settings_file) {
    const std::filesystem::path absolute = std::filesystem::absolute(settings_file);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(absolute.parent_path(), error);
    if (error) {
        return absolute.lexically_normal();
    }
    return folder / absolute.filename();
}

bool is_utf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding runs when the result becomes a string.
    const QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

}  // namespace

std::string token_entry_key(const std::filesystem::path& settings_file) {
    const std::string path = resolved_file(settings_file).native();
    std::string key(SHARED_TOKEN_KEY);
    key += ':';
    if (is_utf8(path)) {
        return key + path;
    }
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(path.data(), static_cast<qsizetype>(path.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    return key + "sha256:" + digest.toStdString();
}

}  // namespace quillmere
