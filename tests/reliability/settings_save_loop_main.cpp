// Saves the settings versions into the folder given as its first argument, one after another
// through the program's own save, until it is killed. Writes one line to standard output once the
// first save is done, so that the killer knows the loop runs. With a second argument, the folder
// where saves rewritten in place keep their copy, it saves the long versions, and takes root's
// power to write where the permission bits forbid it, so that a read-only folder makes it rewrite
// the file in place as it would any other user.

#include "reliability/settings_versions.h"
#include "settings/settings_store.h"
#include "support/permission_checks_for_root.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [FOLDER_FOR_COPIES]\n", argv[0]);
        return 2;
    }
    const bool in_place = argc == 3;
    // Before the writer's thread starts, which then keeps to the same checks.
    std::optional<quillmere::testing::PermissionChecksForRoot> checks;
    if (in_place) {
        checks.emplace();
    }
    const auto versions = quillmere::testing::settings_versions(
        in_place ? quillmere::testing::IN_PLACE_LONGEST : 4000);
    // No credential store: the token stays empty, as the versions have it.
    quillmere::SettingsStore store(argv[1], nullptr);
    if (in_place) {
        store.keep_in_place_copies_in(argv[2]);
    }
    for (std::size_t round = 0;; ++round) {
        store.save_settings(versions[round % versions.size()]);
        if (round == 0) {
            store.wait_for_writes();
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
