#pragma once

#include <QString>

namespace quillmere {

// Where one settings file's claim and hand-over live: a lock file and a local socket in the
// per-user runtime folder, named from a hash of the settings file's canonical path, so that
// every way of naming the same file meets in the same place and different files never do.
struct InstanceNames {
    QString lock_file;
    QString server;
};

// `settings_file` need not exist yet; its folder should.
InstanceNames instance_names(const QString& settings_file, const QString& runtime_folder);

}  // namespace quillmere
