#!/usr/bin/env bash
# Instructions up to the first frame, counted by callgrind: the typeset floor (with and without
# libcurl's first refresh) and Quillmere's first and configured starts, and with a baseline build
# its two starts too, under a private X server, session bus, keyring and loopback server as in
# scripts/bench.sh. The counts are steady on a busy machine where CPU times are not; they leave
# out the kernel (page faults, the dynamic loader's mappings), which the CPU times include.
# Usage: bash bench/profile.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#        (BUILD_DIR defaults to build-bench; each needs the `bench` target built)
# The callgrind files stay in $PROFILE_OUT (default /tmp/quillmere-profile), one per row, the
# first frame's in ROW.PID.1, for callgrind_annotate.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "${1:-}" != --in-session ]; then
    BUILD="$(realpath "${1:-$HERE/../build-bench}")"
    BASELINE="${2:+$(realpath "$2")}"
    OUT="${PROFILE_OUT:-/tmp/quillmere-profile}"
    mkdir -p "$OUT"
    rm -f "$OUT"/*.callgrind.*
    KR=$(mktemp -d)
    trap 'rm -rf "$KR"' EXIT
    mkdir -p "$KR/run" && chmod 700 "$KR" "$KR/run"
    env HOME="$KR" XDG_DATA_HOME="$KR/.local/share" XDG_RUNTIME_DIR="$KR/run" \
        dbus-run-session -- bash "$HERE/profile.sh" --in-session "$BUILD" "$OUT" "$BASELINE"
    exit
fi

BUILD=$2 OUT=$3 BASELINE=${4:-}
echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# shellcheck source=bench/scene.sh
source "$HERE/scene.sh"
floor=("$BUILD/bench/bench_bare_window" --emoji --secret "$secret_key" --claim --typeset)

# ROW COMMAND...: the program under callgrind until its first frame has been flushed.
profile() {
    local row=$1
    shift
    valgrind --tool=callgrind --dump-instr=no --dump-after='QBackingStore::flush*' \
        --callgrind-out-file="$OUT/$row.callgrind.%p" "$@" >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 1200); do
        compgen -G "$OUT/$row.callgrind.*.1" >/dev/null && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
configured() {
    local b=$1 template=$2
    cp "$WORK/$template.json" "$WORK/$b/configured/deepseek_settings.json"
    echo "$WORK/$b/configured/bench_configured_quillmere"
}

echo "== Warming up (page cache, font cache, the token's keyring entry)" >&2
for b in "${builds[@]}"; do
    timeout 5 "$(configured "$b" settings_token)" "$base_url" "$WORK/ca.pem" >/dev/null 2>&1 || true
done
echo "== Profiling up to the first frame" >&2
profile typeset "${floor[@]}"
profile typeset_fetch "${floor[@]}" --fetch "$base_url" "$WORK/ca.pem"
for b in "${builds[@]}"; do
    rm -f "$WORK/$b/first/deepseek_settings.json"
    profile "first_$b" "$WORK/$b/first/quillmere"
    profile "configured_$b" "$(configured "$b" settings)" "$base_url" "$WORK/ca.pem"
done

total() {
    local file
    file=$(compgen -G "$OUT/$1.callgrind.*.1" | head -1)
    [ -n "$file" ] && sed -n 's/^summary: //p' "$file"
}
# The welcome box comes 600 ms after the first start's window is shown; should it have come
# first under valgrind, its cost is in the count, and the row says so.
welcome_first() {
    local file
    file=$(compgen -G "$OUT/$1.callgrind.*.1" | head -1)
    [ -n "$file" ] && grep -q 'QMessageBox' "$file" && echo " (welcome box included)"
}
echo
echo "Instructions to the first frame (callgrind, all threads, user space), millions"
echo "|  | instructions | ratio to its floor |"
echo "|---|---|---|"
floor_first=$(total typeset)
floor_configured=$(total typeset_fetch)
echo "| the typeset floor | $(awk -v v="$floor_first" 'BEGIN{printf "%.1f", v/1e6}') |  |"
echo "| + libcurl's first refresh | $(awk -v v="$floor_configured" 'BEGIN{printf "%.1f", v/1e6}') |  |"
for b in "${builds[@]}"; do
    label=" $b"
    [ ${#builds[@]} -eq 1 ] && label=""
    for start in first configured; do
        value=$(total "${start}_$b")
        base=$floor_first
        [ $start = configured ] && base=$floor_configured
        awk -v v="$value" -v f="$base" -v l="Quillmere, $start start$label" \
            -v w="$(welcome_first "${start}_$b")" \
            'BEGIN{printf "| %s%s | %.1f | %.2f× |\n", l, w, v/1e6, v/f}'
    done
done
