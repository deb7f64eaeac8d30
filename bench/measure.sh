#!/usr/bin/env bash
# The measuring half of scripts/bench.sh; runs inside its private session bus and keyring.
# Usage: measure.sh BUILD_DIR START_RUNS IDLE_SECONDS DASHBOARD_SECONDS [BASELINE_BUILD_DIR]
# With a baseline build (another checkout built with -DQUILLMERE_BENCH=ON), its programs run
# interleaved with this build's, and the table gets a "before" column.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD=$1 RUNS=$2 IDLE=$3 DASHBOARD=$4 BASELINE=${5:-}
FLOOR="$BUILD/bench/bench_bare_window"
WATCH="$BUILD/bench/bench_first_frame_watch"
# shellcheck source=bench/scene.sh
source "$HERE/scene.sh"
# The job's floor: the bare window with colour emoji, the secret-service read and the claim.
floor=("$FLOOR" --emoji --secret "$secret_key" --claim)

results="$WORK/results"
: >"$results"
# KIND BUILD [WATCH OPTIONS]. KIND is one of the floors (bare; emoji, secret and floor add the
# emoji labels, the secret-service read and the one-copy claim in turn; floor_fetch and
# floor_dash add libcurl's refreshes, as on the configured start and on the dashboard at 60 %;
# typeset and typeset_fetch add the design's fonts to floor and floor_fetch; animated adds the
# alert's pulse and flash to bare), or Quillmere's first start, configured start, or dashboard
# at 60 % (at60, and dash for its memory a while after the first refresh) or at 85 % (at85).
measure() {
    local kind=$1 b=$2 line
    shift 2
    case $kind in
        *bare) line=$("$WATCH" "$@" -- "$FLOOR") ;;
        *emoji) line=$("$WATCH" "$@" -- "$FLOOR" --emoji) ;;
        *secret) line=$("$WATCH" "$@" -- "$FLOOR" --emoji --secret "$secret_key") ;;
        *floor) line=$("$WATCH" "$@" -- "${floor[@]}") ;;
        *typeset) line=$("$WATCH" "$@" -- "${floor[@]}" --typeset) ;;
        *typeset_fetch)
            line=$("$WATCH" "$@" -- "${floor[@]}" --typeset --fetch "$base_url" "$WORK/ca.pem") ;;
        *animated) line=$("$WATCH" "$@" -- "$FLOOR" --animated) ;;
        *floor_fetch | *floor_dash)
            local prefix=""
            case $kind in *floor_dash) prefix=/at60 ;; esac
            line=$("$WATCH" "$@" -- "${floor[@]}" --fetch "$base_url$prefix" "$WORK/ca.pem") ;;
        *first)
            rm -f "$WORK/$b/first/deepseek_settings.json"
            line=$("$WATCH" "$@" -- "$WORK/$b/first/quillmere") ;;
        *configured | *at60 | *dash | *at85)
            local prefix=""
            case $kind in *at60 | *dash) prefix=/at60 ;; *at85) prefix=/at85 ;; esac
            local template=settings
            case $kind in warm_*) template=settings_token ;; esac
            cp "$WORK/$template.json" "$WORK/$b/configured/deepseek_settings.json"
            line=$("$WATCH" "$@" -- "$WORK/$b/configured/bench_configured_quillmere" \
                "$base_url$prefix" "$WORK/ca.pem") ;;
    esac
    if [ "$b" = before ]; then kind="${kind}_before"; fi
    echo "$kind $line" >>"$results"
}

echo "== Warming up (page cache, font cache, the token's keyring entry)" >&2
measure warm_bare after
for b in "${builds[@]}"; do for kind in first configured; do measure "warm_$kind" "$b"; done; done
# After Quillmere's, whose configured start stores the token the floor reads.
measure warm_floor_dash after
echo "== Start-up: $RUNS interleaved rounds" >&2
runs=(bare:after emoji:after secret:after floor:after floor_fetch:after typeset:after
    typeset_fetch:after)
for b in "${builds[@]}"; do runs+=("first:$b" "configured:$b"); done
for round in $(seq "$RUNS"); do
    for step in $(seq 0 $((${#runs[@]} - 1))); do
        run=${runs[$(((round + step) % ${#runs[@]}))]}
        measure "${run%%:*}" "${run##*:}"
    done
done
echo "== Memory ${DASHBOARD} s after the first frame (dashboard at 60 %, first refresh at once)" >&2
for _ in 1 2; do
    measure floor_dash after --settle "${DASHBOARD}000"
    for b in "${builds[@]}"; do measure dash "$b" --settle "${DASHBOARD}000"; done
done
echo "== Idle CPU: ${IDLE} s with the window shown (dashboard at 60 % and at 85 %), 3 rounds" >&2
for _ in 1 2 3; do
    measure idle_bare after --idle "$IDLE" --settle 2000
    measure idle_animated after --idle "$IDLE" --settle 2000
    for b in "${builds[@]}"; do
        measure idle_at60 "$b" --idle "$IDLE" --settle 2000
        measure idle_at85 "$b" --idle "$IDLE" --settle 2000
    done
done
echo "== Window calls and one refresh" >&2
for _ in 1 2 3; do
    for b in "${builds[@]}"; do
        suffix=""
        [ "$b" = before ] && suffix=_before
        QT_QPA_PLATFORM=offscreen "$(build_dir "$b")/bench/bench_window_calls" 300 |
            sed "s/^/calls$suffix /" >>"$results"
    done
done
"$BUILD/bench/bench_refresh" 100 | sed 's/^/refresh /' >>"$results"

# Kept beside the build, so that the tables can be printed again from the same figures.
cp "$results" "$BUILD/bench-results.txt"
python3 "$HERE/bench_table.py" "$results" "$RUNS" "$IDLE" "$DASHBOARD"
