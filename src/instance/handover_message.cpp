/*
 * Writes and parses the one-line hand-over request, with one token check for both directions, so
 * that the reader accepts whatever the writer produces.
 */
#include "instance/handover_message.h"

namespace quillmere {
namespace {

constexpr char VERB[] = "activate";

bool valid_token(const QByteArray& token) {
    if (token.size() > MAX_ACTIVATION_TOKEN) {
        return false;
    }
    for (const char c : token) {
        // Bytes above 127 fail too: as negative values where char is signed, as values past '~'
        // where it is not.
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

}  // namespace

QByteArray handover_request(const QByteArray& activation_token) {
    QByteArray request(VERB);
    // A token the reader would refuse is left out rather than losing the whole hand-over.
    if (!activation_token.isEmpty() && valid_token(activation_token)) {
        request += ' ' + activation_token;
    }
    return request + '\n';
}

std::optional<QByteArray> read_handover_request(const QByteArray& bytes) {
    // The longest valid request takes 8 + 1 + 512 + 1 = 522 bytes, within the limit of 528.
    if (bytes.size() > MAX_HANDOVER_REQUEST || !bytes.endsWith('\n') || bytes.count('\n') != 1) {
        return std::nullopt;
    }
    const QByteArray line = bytes.chopped(1);
    if (line == VERB) {
        return QByteArray();
    }
    const QByteArray prefix = QByteArray(VERB) + ' ';
    if (!line.startsWith(prefix)) {
        return std::nullopt;
    }
    const QByteArray token = line.mid(prefix.size());
    // "activate" followed by a blank and nothing else is refused.
    if (token.isEmpty() || !valid_token(token)) {
        return std::nullopt;
    }
    return token;
}

}  // namespace quillmere
