#pragma once

#include <QString>

namespace quillmere {

// The folder that holds every claim of this user: the login session's runtime folder
// (/run/user/UID) where the system made one, else a private folder /tmp/quillmere-UID made here.
// It is found from the user id alone, never from the environment, so that starts with and
// without XDG_RUNTIME_DIR meet in one place. Empty when neither folder is this user's alone.
QString claim_folder();

// The same choice between two given places, for tests.
QString claim_folder(const QString& session_folder, const QString& fallback_folder);

// True for an existing folder, not a link, that belongs to this user and that nobody else may
// enter.
bool private_folder(const QString& folder);

}  // namespace quillmere
