#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then fuzzes each target for SECONDS (default 60)
# and prints its executions and crashes. Not part of CI: the committed corpora are replayed
# there as ordinary tests.
#
#   scripts/fuzz.sh [SECONDS]
#
# Environment:
#   FUZZ_TARGETS   targets to run (default: all), e.g. "settings_file balance_body"
#   FUZZ_MAX_RUNS  stop a target after this many executions as well (default: no limit)
#   FUZZ_JOBS      targets fuzzed at once (default 1)
#
# Each target starts from its committed seeds (tests/fuzz/corpus/<target>/, never written to)
# and grows a working corpus in build-fuzz/corpus/<target>/; inputs that crash land in
# build-fuzz/crashes/<target>/. Add a fixed crash's input to the committed corpus by hand.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-60}"
BUILD="$ROOT/build-fuzz"
ALL_TARGETS=(decimal_number save_form rate_preview balance_body status_body settings_file
    handover_message login_entry history_file)
read -r -a TARGETS <<<"${FUZZ_TARGETS:-${ALL_TARGETS[*]}}"

command -v clang++ >/dev/null || { echo "fuzz.sh needs clang++ (apt-get install clang)" >&2; exit 1; }

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLMERE_FUZZ=ON -DQUILLMERE_TESTS=ON >/dev/null
cmake --build "$BUILD" -j2 --target "${TARGETS[@]/#/fuzz_}"

# Runs one target and prints one line of figures; its full log stays in build-fuzz/logs/.
fuzz_one() {
    local target="$1"
    local corpus="$BUILD/corpus/$target" crashes="$BUILD/crashes/$target"
    local log="$BUILD/logs/$target.log"
    mkdir -p "$corpus" "$crashes" "$BUILD/logs"
    local limits=(-max_total_time="$SECONDS_PER_TARGET")
    if [[ -n "${FUZZ_MAX_RUNS:-}" ]]; then
        limits+=(-runs="$FUZZ_MAX_RUNS")
    fi
    local before started=$SECONDS status=0
    before=$(find "$crashes" -type f | wc -l)
    # Leaks are a matter for the sanitizer builds of the suite; here they would stop the run.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        nice -n 10 "$BUILD/tests/fuzz/fuzz_$target" "${limits[@]}" -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "$ROOT/tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    local found
    found=$(($(find "$crashes" -type f | wc -l) - before))
    printf '%-16s %12s executions %6ss  exit %-3s new crash inputs: %s\n' \
        "$target" "${runs:-?}" "$((SECONDS - started))" "$status" "$found"
}
export -f fuzz_one
export BUILD ROOT SECONDS_PER_TARGET

echo "== Fuzzing ${#TARGETS[@]} target(s), ${SECONDS_PER_TARGET}s each"
printf '%s\n' "${TARGETS[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'fuzz_one "$@"' _ {}

# A crash input anywhere fails the run.
if [[ -n "$(find "$BUILD/crashes" -type f 2>/dev/null)" ]]; then
    echo "Crash inputs:"
    find "$BUILD/crashes" -type f
    exit 1
fi
