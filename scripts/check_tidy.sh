#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over every file of src/, tests/ and bench/ that a
# build compiles; any warning fails. A build with QUILLMERE_TESTS and QUILLMERE_BENCH covers all
# three. Usage: bash scripts/check_tidy.sh [ROOT] [BUILD]   (BUILD defaults to ROOT/build)
set -euo pipefail
ROOT="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
BUILD="${2:-$ROOT/build}"

# The build's own list of what it compiles, so that files of another platform are left out.
grep -o '"file": "[^"]*"' "$BUILD/compile_commands.json" | sed 's/^"file": "//; s/"$//' |
    grep -E "^$ROOT/(src|tests|bench)/.*\.cpp$" | sort -u | tr '\n' '\0' |
    xargs -0 -P2 -n4 clang-tidy -p "$BUILD" --quiet --warnings-as-errors='*' 2>/dev/null
echo "clang-tidy: no warnings"
