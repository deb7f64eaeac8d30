#!/usr/bin/env bash
# Builds Quillmere (Release) into build-package/ and makes its Debian package there with CPack;
# prints the package's path. Install it with: sudo apt install ./build-package/quillmere_*.deb
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-package"

bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF \
    -DQUILLMERE_SANITIZE=OFF
cmake --build "$BUILD" -j2
rm -f "$BUILD"/quillmere_*.deb
(cd "$BUILD" && cpack -G DEB)
ls "$BUILD"/quillmere_*.deb
