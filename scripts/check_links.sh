#!/usr/bin/env bash
# Fails when a relative link or image in README.md, CONTRIBUTING.md or a page under docs/ names
# a file or folder that does not exist. Addresses with a scheme (https:, mailto:) and links
# within a page (#...) are passed over, as is anything inside code.
# Usage: check_links.sh [SOURCE_ROOT]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

pages=()
for page in "$ROOT/README.md" "$ROOT/CONTRIBUTING.md"; do
    [ -f "$page" ] && pages+=("$page")
done
if [ -d "$ROOT/docs" ]; then
    while IFS= read -r -d '' page; do
        pages+=("$page")
    done < <(find "$ROOT/docs" -name '*.md' -print0 | sort -z)
fi

status=0
checked=0
for page in "${pages[@]}"; do
    folder="$(dirname "$page")"
    # One target per line: inline links and images "](target)" and reference definitions
    # "[name]: target", with fenced blocks and code spans left out.
    while IFS= read -r target; do
        target="${target%%#*}"
        [ -z "$target" ] && continue
        case "$target" in
            *://* | mailto:*) continue ;;
        esac
        checked=$((checked + 1))
        if [ "${target:0:1}" = / ]; then
            resolved="$ROOT$target"
        else
            resolved="$folder/$target"
        fi
        if [ ! -e "$resolved" ]; then
            echo "links: ${page#"$ROOT"/} names $target, which does not exist" >&2
            status=1
        fi
    done < <(awk '
        /^[[:space:]]*(```|~~~)/ { fenced = !fenced; next }
        fenced { next }
        {
            line = $0
            gsub(/`[^`]*`/, "", line)
            if (match(line, /^[[:space:]]*\[[^]]+\]:[[:space:]]*[^[:space:]]+/)) {
                definition = substr(line, RSTART, RLENGTH)
                sub(/^[[:space:]]*\[[^]]+\]:[[:space:]]*/, "", definition)
                gsub(/^<|>$/, "", definition)
                print definition
                next
            }
            while (match(line, /\]\([^)]*\)/)) {
                target = substr(line, RSTART + 2, RLENGTH - 3)
                line = substr(line, RSTART + RLENGTH)
                sub(/^[[:space:]]*</, "", target)
                sub(/[[:space:]].*$/, "", target)
                sub(/>$/, "", target)
                print target
            }
        }' "$page")
done

[ $status -eq 0 ] &&
    echo "links: all $checked relative links in ${#pages[@]} pages name files that exist"
exit $status
