#!/usr/bin/env bash
# Builds Quillmere and its benchmarks (Release, into build-bench/) and prints the tables:
# the job's floor part by part (a bare Qt window, then with colour emoji, the secret-service read
# and the one-copy claim added in turn) and the typeset floor (that floor with the design's
# fonts), start-up to the first frame and memory against the typeset floor, the dashboard's
# memory a while after its first refresh against the job's floor with libcurl's refreshes, idle
# CPU at 60 % against the bare window and at 85 % against the animated floor (the bare window
# with the alert's pulse and flash), the UI thread's two busiest operations, and one refresh
# against plain libcurl. Everything runs under a private X server, session bus and keyring, against a loopback
# server.
# Usage: bash scripts/bench.sh [START_RUNS] [IDLE_SECONDS] [DASHBOARD_SECONDS]
#        (defaults 15, 20 and 60)
# QUILLMERE_BENCH_BASELINE may name the build folder of another checkout, configured with
# -DQUILLMERE_BENCH=ON and its `bench` target built: its programs then run interleaved with
# these, and the table compares the two ("before" and "after").
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Another build folder (one configured with -DQUILLMERE_BENCH=ON) may be named to save a build.
BUILD="${QUILLMERE_BENCH_BUILD:-$ROOT/build-bench}"

bash "$ROOT/scripts/install-deps.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_BENCH=ON -DQUILLMERE_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j2 --target bench

KR=$(mktemp -d)
trap 'rm -rf "$KR"' EXIT
mkdir -p "$KR/run" && chmod 700 "$KR" "$KR/run"
env HOME="$KR" XDG_DATA_HOME="$KR/.local/share" XDG_RUNTIME_DIR="$KR/run" \
    dbus-run-session -- bash -c '
        echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        bash "$1/bench/measure.sh" "$2" "$3" "$4" "$5" "$6"
    ' bash "$ROOT" "$BUILD" "${1:-15}" "${2:-20}" "${3:-60}" "${QUILLMERE_BENCH_BASELINE:-}"
