#pragma once

#include <QByteArray>

#include <optional>

namespace quillmere {

// What a second start sends to the running copy: one line, "activate" with the launcher's
// activation token or startup id when it gave one.
QByteArray handover_request(const QByteArray& activation_token);

// The token of a complete, well-formed request (empty when the start had none); nothing for
// anything else, so that a stray or hostile client never moves the window. A token is printable
// ASCII without blanks and at most MAX_ACTIVATION_TOKEN bytes.
std::optional<QByteArray> read_handover_request(const QByteArray& bytes);

// The running copy's answer once it has taken the request.
inline constexpr char HANDOVER_ANSWER[] = "ok\n";

inline constexpr qsizetype MAX_ACTIVATION_TOKEN = 512;
// A request can never be longer; a client that sends more is cut off.
inline constexpr qsizetype MAX_HANDOVER_REQUEST = MAX_ACTIVATION_TOKEN + 16;

}  // namespace quillmere
