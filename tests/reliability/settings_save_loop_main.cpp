// Saves the settings versions into the folder given as its argument, one after another through
// the program's own save, until it is killed. Writes one line to standard output once the first
// save is done, so that the killer knows the loop runs.

#include "reliability/settings_versions.h"
#include "settings/settings_store.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const auto versions = quillmere::testing::settings_versions();
    // No credential store: the token stays empty, as the versions have it.
    quillmere::SettingsStore store(argv[1], nullptr);
    for (std::size_t round = 0;; ++round) {
        store.save_settings(versions[round % versions.size()]);
        if (round == 0) {
            store.wait_for_writes();
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
