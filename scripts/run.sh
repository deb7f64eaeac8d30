#!/usr/bin/env bash
# Builds Quillmere (Release) into build/ and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/install-deps.sh"
# The test command configures the same folder with its tests and benchmarks; both are switched
# off here, so that either command may follow the other.
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF \
    -DQUILLMERE_BENCH=OFF -DQUILLMERE_SANITIZE=OFF
cmake --build "$ROOT/build" -j2 --target quillmere
exec "$ROOT/build/src/quillmere"
