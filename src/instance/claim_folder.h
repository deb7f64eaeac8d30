#pragma once

#include <QString>

namespace quillmere {

// The folder that holds every claim of this user: the login session's runtime folder
// (/run/user/UID) where the system made one, else a private folder in the user's own cache
// folder, ~/.cache/Quillmere/claims, made here. Both are found from the user id alone (the home
// folder as the user's account names it), never from the environment, so that starts with and
// without XDG_RUNTIME_DIR meet in one place; and no other user can take either before this one,
// as anyone could take a name in /tmp. Empty when neither is this user's alone.
QString claim_folder();

// The same choice for a given session folder and home folder, for tests.
QString claim_folder(const QString& session_folder, const QString& home_folder);

// True for an existing folder, not a link, that belongs to this user and that nobody else may
// enter.
bool private_folder(const QString& folder);

}  // namespace quillmere
