#!/usr/bin/env bash
# Checks that every source file is formatted as .clang-format says, that the includes follow
# src/layers.txt and that the documents' relative links name files that exist; then builds
# Quillmere twice, Release (GCC, with the benchmarks) into build/ and with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into build-asan/, and runs the whole test suite of both
# against a private session bus with an unlocked keyring of its own; then builds the tests that
# run threads with ThreadSanitizer into build-tsan/ and runs them the same way. Exits non-zero on
# any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/install-deps.sh"

# Seconds, so it comes before the builds; it names every line that is out of format.
echo "== Format check"
git -C "$ROOT" ls-files -z -- '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 clang-format --dry-run -Werror)

# Also seconds: every include between src/ folders against src/layers.txt, and no cycle.
echo "== Layering check"
bash "$ROOT/scripts/check_layering.sh" "$ROOT"

# Every relative link and image in README.md, CONTRIBUTING.md and docs/ names a file (and a
# heading) that exists.
echo "== Link check"
bash "$ROOT/scripts/check_links.sh" "$ROOT"

# A repeated run recompiles only what changed; the base folder lets clones share the cache.
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$ROOT"
fi

# The benchmarks are built too, so that a change that breaks them fails here, not at the next
# measurement; scripts/bench.sh runs them.
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_BENCH=ON -DQUILLMERE_SANITIZE=OFF "${LAUNCHER[@]}"
cmake --build "$ROOT/build" -j2

# The kept checks of .clang-tidy over every file of src/, tests/ and bench/ the Release build
# compiles.
echo "== clang-tidy"
bash "$ROOT/scripts/check_tidy.sh" "$ROOT" "$ROOT/build"

# The sanitizer build uses clang, so that both compilers see every file.
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}"
cmake --build "$ROOT/build-asan" -j2

# ThreadSanitizer, for the tests that run a worker, a keychain or a network thread beside the UI.
TSAN_TESTS=(test_fetch_queue test_refresh_workers test_refresh_cycle test_refresh_drain test_refresh_network
    test_deepseek_api test_hermes_probe test_keychain test_keychain_without_service
    test_keychain_read_ahead test_keychain_per_settings_file test_network_faults
    test_secret_service_fault test_token_secrecy
    test_ordered_file_writer test_settings_store test_settings_store_rewrite test_desktop_companion
    test_run_out_warning test_companion_history test_spend_history)
cmake -S "$ROOT" -B "$ROOT/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_SANITIZE=thread "${LAUNCHER[@]}"
cmake --build "$ROOT/build-tsan" -j2 --target "${TSAN_TESTS[@]}"
TSAN_REGEX="^($(IFS='|'; echo "${TSAN_TESTS[*]}"))(_.*)?$"

export QT_QPA_PLATFORM=offscreen
# Leaks reported inside system libraries (fontconfig, glib, Qt's plugin loading) are not ours;
# they are listed in the suppressions file so that our own leaks still fail the run.
SANITIZER_ENV=(
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)
# Reports inside system libraries built without ThreadSanitizer are listed in its suppressions
# file. The tests start bus daemons as child processes after their threads run, which is safe as
# the child execs at once.
TSAN_ENV="TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:suppressions=$ROOT/tests/tsan.supp"

# The keyring lives in a throw-away home; any non-empty password (here an empty line) creates and
# unlocks its login keyring.
KR=$(mktemp -d)
trap 'rm -rf "$KR"' EXIT
mkdir -p "$KR/run" && chmod 700 "$KR" "$KR/run"
env HOME="$KR" XDG_DATA_HOME="$KR/.local/share" XDG_RUNTIME_DIR="$KR/run" \
    dbus-run-session -- bash -c '
        echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        status=0
        echo "== Release tests"
        ctest --test-dir "$1/build" --output-on-failure -j2 </dev/null || status=1
        echo "== Sanitizer tests"
        env "${@:4}" ctest --test-dir "$1/build-asan" --output-on-failure -j2 </dev/null || status=1
        echo "== Thread sanitizer tests"
        env "$2" ctest --test-dir "$1/build-tsan" --output-on-failure -j2 -R "$3" </dev/null ||
            status=1
        exit $status
    ' bash "$ROOT" "$TSAN_ENV" "$TSAN_REGEX" "${SANITIZER_ENV[@]}"
