#!/usr/bin/env bash
# Builds Quillmere (Release) into build/ and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF \
    -DQUILLMERE_SANITIZE=OFF
cmake --build "$ROOT/build" -j2 --target quillmere
exec "$ROOT/build/src/quillmere"
