#pragma once

#include <QByteArray>

#include <optional>

namespace quillmere {

class SingleInstance;

// Claims this start's settings file, handing the launcher's token to a copy that runs on it
// already. Returns the exit status when this start should end here; nothing when it should run
// its own window. Why a start ends, or runs unguarded, goes to standard error.
std::optional<int> settle_start_claim(SingleInstance& instance, const QByteArray& activation_token);

}  // namespace quillmere
