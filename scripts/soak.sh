#!/usr/bin/env bash
# Leaves Quillmere alone for a given number of minutes against a loopback DeepSeek service whose
# balance falls through every zone, with one read in five failing and a stretch in CNY, nobody
# answering any box; prints its balance reads, resident memory, open files and threads over
# time and a summary. Runs under a private X server, session bus and keyring.
# Usage: bash scripts/soak.sh [MINUTES] [SAMPLE_SECONDS]   (defaults 60 and 60)
# QUILLMERE_BENCH_BUILD may name a build folder configured with -DQUILLMERE_BENCH=ON.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLMERE_BENCH_BUILD:-$ROOT/build-bench}"

bash "$ROOT/scripts/install-deps.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_BENCH=ON -DQUILLMERE_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j2 --target bench_soak

KR=$(mktemp -d)
display=""
for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$KR"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

mkdir -p "$KR/run" && chmod 700 "$KR" "$KR/run"
env HOME="$KR" XDG_DATA_HOME="$KR/.local/share" XDG_CONFIG_HOME="$KR/.config" \
    XDG_RUNTIME_DIR="$KR/run" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    dbus-run-session -- bash -c '
        echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        "$1/bench/bench_soak" "$2" "$3"
    ' bash "$BUILD" "${1:-60}" "${2:-60}"
