#!/usr/bin/env bash
# Fails when a file in src/ includes a header of a folder that src/layers.txt does not allow for
# the including folder, when a folder is missing from the table, or when the includes between
# folders form a cycle. Usage: check_layering.sh [SOURCE_ROOT]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
SRC="$ROOT/src"
LAYERS="$SRC/layers.txt"

declare -A allowed
while IFS= read -r line; do
    line="${line%%#*}"
    [[ "$line" =~ ^[[:space:]]*([a-z_]+):(.*)$ ]] || continue
    allowed["${BASH_REMATCH[1]}"]=" ${BASH_REMATCH[2]} "
done <"$LAYERS"

status=0
edges=""
# Every quoted include of the form "folder/file" in src/, as: including-folder included-folder file.
while read -r from to file; do
    [ "$from" = "$to" ] && continue
    if [ -z "${allowed[$from]+set}" ]; then
        echo "layering: folder src/$from is not in src/layers.txt" >&2
        status=1
    elif [ -d "$SRC/$to" ] && [[ "${allowed[$from]}" != *" $to "* ]]; then
        echo "layering: $file includes $to/, which $from/ may not use" >&2
        status=1
    fi
    [ -d "$SRC/$to" ] && edges+="$from $to"$'\n'
done < <(cd "$SRC" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' \
    --include='*.h' --include='*.cpp' . |
    sed -E 's|^\./([a-z_]+)/([^:]*):.*"([a-z_]+)/$|\1 \3 src/\1/\2|' | sort -u)

# The settings' keys are spelt in src/settings alone; everything else goes through Settings, whose
# functions are named for them, so that a misspelt key cannot compile.
if spelt=$(cd "$SRC" && grep -rnE '#[[:space:]]*include[[:space:]]+"settings/setting_keys\.h"|(^|[^a-z_])(_num|text_setting)\(' \
    --include='*.h' --include='*.cpp' . | grep -v '^\./settings/'); then
    echo "layering: settings keys are spelt outside src/settings:" >&2
    echo "$spelt" | sed 's|^\./|src/|' >&2
    status=1
fi

# tsort names a loop on its error output when the folder graph has one.
if ! loops=$(printf '%s' "$edges" | sort -u | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "layering: the includes between folders form a cycle:" >&2
    echo "$loops" >&2
    status=1
fi

[ $status -eq 0 ] && echo "layering: every include follows src/layers.txt; no cycle between folders; settings keys are spelt in src/settings alone"
exit $status
