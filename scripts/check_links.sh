#!/usr/bin/env bash
# Fails when a relative link or image in README.md, CONTRIBUTING.md or a page under docs/ names
# a file or folder that does not exist, or a heading (#anchor) that a Markdown page does not
# have. Addresses with a scheme (https:, mailto:) are passed over, as is anything inside code.
# Usage: check_links.sh [SOURCE_ROOT]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
# Byte-wise, so that the anchors of headings come out the same in every locale.
export LC_ALL=C

pages=()
for page in "$ROOT/README.md" "$ROOT/CONTRIBUTING.md"; do
    [ -f "$page" ] && pages+=("$page")
done
if [ -d "$ROOT/docs" ]; then
    while IFS= read -r -d '' page; do
        pages+=("$page")
    done < <(find "$ROOT/docs" -name '*.md' -print0 | sort -z)
fi

# The anchors of a page's headings as GitHub makes them: lower case, punctuation dropped, spaces
# turned into hyphens, and "-1", "-2", ... after a repeated one.
anchors() {
    awk '
        /^[[:space:]]*(```|~~~)/ { fenced = !fenced; next }
        fenced || !/^#+[[:space:]]/ { next }
        {
            heading = tolower($0)
            sub(/^#+[[:space:]]+/, "", heading)
            sub(/[[:space:]]+#*[[:space:]]*$/, "", heading)
            gsub(/[^a-z0-9 _\200-\377-]/, "", heading)
            gsub(/ /, "-", heading)
            anchor = seen[heading]++ ? heading "-" (seen[heading] - 1) : heading
            print anchor
        }' "$1"
}

# One target per line: inline links and images "](target)" and reference definitions
# "[name]: target", with fenced blocks and code spans left out.
targets() {
    awk '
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
        }' "$1"
}

status=0
checked=0
for page in "${pages[@]}"; do
    folder="$(dirname "$page")"
    while IFS= read -r target; do
        case "$target" in
            "" | *://* | mailto:*) continue ;;
        esac
        checked=$((checked + 1))
        path="${target%%#*}"
        anchor=""
        [ "$path" != "$target" ] && anchor="${target#*#}"
        if [ -z "$path" ]; then
            resolved="$page"
        elif [ "${path:0:1}" = / ]; then
            resolved="$ROOT$path"
        else
            resolved="$folder/$path"
        fi
        if [ ! -e "$resolved" ]; then
            echo "links: ${page#"$ROOT"/} names $target, which does not exist" >&2
            status=1
        elif [ -n "$anchor" ] && [[ "$resolved" == *.md ]] &&
            ! anchors "$resolved" | grep -qxF -- "$anchor"; then
            echo "links: ${page#"$ROOT"/} names $target, a heading that page does not have" >&2
            status=1
        fi
    done < <(targets "$page")
done

[ $status -eq 0 ] &&
    echo "links: all $checked relative links in ${#pages[@]} pages name files and headings that exist"
exit $status
