#!/usr/bin/env bash
# The measuring half of scripts/bench.sh; runs inside its private session bus and keyring.
# Usage: measure.sh BUILD_DIR START_RUNS IDLE_SECONDS
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD=$1 RUNS=$2 IDLE=$3
WATCH="$BUILD/bench/bench_first_frame_watch"
WORK=$(mktemp -d)

display=""
for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
coproc SERVICE { exec "$BUILD/bench/bench_loopback_service" "$WORK/ca.pem"; }
service=$SERVICE_PID
read -r -u "${SERVICE[0]}" base_url
trap 'exec {SERVICE[1]}>&-; kill $xvfb 2>/dev/null; wait $service 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb

# Each program runs from a folder of its own, where it finds (or does not find) its settings.
mkdir -p "$WORK/first" "$WORK/configured"
cp "$BUILD/src/quillmere" "$WORK/first/"
cp "$BUILD/bench/bench_configured_quillmere" "$WORK/configured/"
cat >"$WORK/settings.json" <<'JSON'
{"username": "bench", "token": "sk-bench-token", "spend_allocation": 50.0,
 "current_balance": 40.0, "starting_balance": 45.0, "currency": "USD", "session_started": true}
JSON

results="$WORK/results"
: >"$results"
measure() {  # KIND [WATCH OPTIONS]
    local kind=$1 line
    shift
    case $kind in
        *bare) line=$("$WATCH" "$@" -- "$BUILD/bench/bench_bare_window") ;;
        *first)
            rm -f "$WORK/first/deepseek_settings.json"
            line=$("$WATCH" "$@" -- "$WORK/first/quillmere") ;;
        *configured)
            cp "$WORK/settings.json" "$WORK/configured/deepseek_settings.json"
            line=$("$WATCH" "$@" -- "$WORK/configured/bench_configured_quillmere" "$base_url" \
                "$WORK/ca.pem") ;;
    esac
    echo "$kind $line" >>"$results"
}

echo "== Warming up (page cache, font cache, the token's keyring entry)" >&2
for kind in bare first configured; do measure "warm_$kind"; done
echo "== Start-up: $RUNS interleaved rounds" >&2
kinds=(bare first configured)
for round in $(seq "$RUNS"); do
    for step in 0 1 2; do measure "${kinds[$(((round + step) % 3))]}"; done
done
echo "== Idle CPU: ${IDLE} s with the window shown" >&2
for _ in 1 2; do
    measure idle_bare --idle "$IDLE" --settle 2000
    measure idle_configured --idle "$IDLE" --settle 2000
done
echo "== Window calls and one refresh" >&2
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_window_calls" 500 | sed 's/^/calls /' >>"$results"
"$BUILD/bench/bench_refresh" 100 | sed 's/^/refresh /' >>"$results"

python3 "$HERE/bench_table.py" "$results" "$RUNS" "$IDLE"
