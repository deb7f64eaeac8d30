#!/usr/bin/env bash
# Takes pictures of Quillmere as a user sees it, for a review or the documents: the real program
# under a private X server, on a private session bus with a throw-away keyring and settings
# folder. The window scenes run the benchmarks' build of the program, whose DeepSeek calls go to
# a loopback stand-in and whose clock stands at 2026-12-16 14:30 UTC with the meter's pulse and
# the alert dot's flash held at their first step, so that a second run draws the same pixels.
# Nothing reaches the network, the desktop or your keyring.
# Usage: bash scripts/screenshot.sh OUT.png [SCENE] [WIDTH]
#        bash scripts/screenshot.sh --all      every picture of docs/pictures.txt, taken again
#        bash scripts/screenshot.sh --check    fails where a committed picture differs from a
#                                              fresh render (or, rendered elsewhere, its size)
#   SCENE: dashboard (a configured start at 60 %, the default), alert (85 %, with the budget
#   alert), parts (alert, its parts numbered), topup (a balance $20.00 above the stored one: the
#   top-up notice), form (a first start: the settings form, its welcome box closed), calibrated
#   (the form with a locked calibrated rate), whole-form (the form in a window tall enough for all
#   of it), welcome (the welcome box), history (the History window over 7 days) or tray-icons
#   (the tray icon at 0 to 100 %). WIDTH resizes the window
#   first (430 is the narrowest, 444 the History window's). One picture speaks the language
#   LANGUAGE or LANG asks for; --all and --check, the language docs/pictures.txt names.
# QUILLMERE_BENCH_BUILD names a build folder with the benchmarks to take the programs from
# (default build-bench/, configured and built here).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLMERE_BENCH_BUILD:-$ROOT/build-bench}"
LIST="$ROOT/docs/pictures.txt"
RENDERED_WITH="$ROOT/docs/pictures-rendered-with.txt"
CLOCK=2026-12-16T14:30:00Z
SCENES="dashboard alert parts topup form calibrated whole-form welcome history tray-icons"

# What the pixels of a render depend on besides the sources: Qt and the font stack, the installed
# fonts, the drawing of the parts' marks.
render_environment() {
    dpkg-query -W -f='${Package} ${Version}\n' libqt6gui6 libqt6widgets6 libfreetype6 \
        libfontconfig1 libharfbuzz0b xvfb imagemagick 2>/dev/null | sort
    echo "fonts $(fc-list --format '%{file}\n' | sort | md5sum | cut -d' ' -f1)"
}

# The second half runs inside the private session that the first half starts for each picture,
# with a keyring and folders of its own, so that no picture sees what another one saved.
if [ "${1:-}" = --in-session ]; then
    WORK=$2
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null

    # Xvfb picks a free display itself and names it once it accepts connections. The screen is
    # tall enough for the whole form.
    mkfifo "$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1200x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    xvfb=$!
    app=""
    service=""
    stop_app() {
        if [ -n "$app" ]; then
            kill "$app" 2>/dev/null || true
            wait "$app" 2>/dev/null || true
            app=""
        fi
    }
    finish() {
        stop_app
        if [ -n "$service" ]; then
            exec {SERVICE[1]}>&-
            wait "$service" 2>/dev/null || true
        fi
        kill "$xvfb" 2>/dev/null || true
    }
    trap finish EXIT
    read -r display <"$WORK/display"
    export DISPLAY=:$display QT_QPA_PLATFORM=xcb TZ=UTC

    coproc SERVICE { exec "$BUILD/bench/bench_loopback_service" "$WORK/ca.pem"; }
    service=$SERVICE_PID
    read -r -u "${SERVICE[0]}" base_url

    visible_windows() {  # the program's visible top-level windows
        xdotool search --onlyvisible --pid "$app" 2>/dev/null || true
    }
    wait_for_window() {  # [BESIDE]: a visible window of the program, other than BESIDE
        local found=""
        for _ in $(seq 100); do
            found=$(visible_windows | grep -vx "${1:-none}" | head -n 1 || true)
            [ -n "$found" ] && break
            sleep 0.1
        done
        if [ -z "$found" ]; then
            echo "screenshot: no window came up; the program said:" >&2
            cat "$WORK/program.log" >&2
            exit 1
        fi
        echo "$found"
    }
    # The place of a widget in the main window, "x y width height", from the program's list.
    part() {  # NAME [ACCESSIBLE NAME]
        awk -F'\t' -v name="$1" -v accessible="${2:-}" \
            '$1 == name && (accessible == "" || $2 == accessible) { print $3; exit }' \
            "$WORK/parts"
    }
    # A configured start's first refresh is drawn once its button is back in use.
    wait_for_first_refresh() {
        for _ in $(seq 100); do
            awk -F'\t' '$1 == "refresh_btn" && $4 == 1 { found = 1 } END { exit !found }' \
                "$WORK/parts" && return
            sleep 0.1
        done
        echo "screenshot: the first refresh did not come; the program said:" >&2
        cat "$WORK/program.log" >&2
        exit 1
    }
    # The window once it has stopped changing: two captures a moment apart are the same.
    capture() {  # WINDOW OUT
        import -window "$1" "$WORK/before.png"
        for _ in $(seq 30); do
            sleep 0.3
            import -window "$1" "$2"
            [ "$(compare -metric AE "$WORK/before.png" "$2" null: 2>&1 || true)" = 0 ] && return
            mv "$2" "$WORK/before.png"
        done
        echo "screenshot: the window kept changing" >&2
        exit 1
    }
    resize() {  # WINDOW WIDTH [HEIGHT]
        local height=${3:-}
        [ -n "$height" ] ||
            height=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p')
        xdotool windowsize --sync "$1" "$2" "$height"
    }
    # The README's numbered parts: a mark above the header's texts, on the top left corner of a
    # box or a button, beside the meter's right end and inside the summary line's left end.
    draw_parts() {  # PICTURE
        local marks=() n=0 x y w h cx cy
        local spec=(
            "status_text||above" "verified_label||above" "stat_box|Initial Spend|corner"
            "stat_box|Live Balance|corner" "stat_box|Est. Tokens Used Overall|corner"
            "stat_box|Amount Used This Session|corner"
            "stat_box|Est. Tokens Used This Session|corner" "stat_box|Effective Rate|corner"
            "meter_canvas||right" "last_update_label||inside" "refresh_btn||corner"
            "new_session_btn||corner" "dash_settings_btn||corner" "alert_frame||corner")
        for entry in "${spec[@]}"; do
            n=$((n + 1))
            IFS='|' read -r name accessible place <<<"$entry"
            read -r x y w h <<<"$(part "$name" "$accessible")"
            case "$place" in
                above) cx=$((x + w / 2)) cy=$((y - 9)) ;;
                right) cx=$((x + w + 8)) cy=$((y + h / 2)) ;;
                inside) cx=$((x + 10)) cy=$((y + h / 2 + 4)) ;;
                *) cx=$x cy=$y ;;
            esac
            marks+=(-fill '#ffd166' -stroke '#001a23' -strokewidth 1
                -draw "circle $cx,$cy $((cx + 8)),$cy" -stroke none -fill '#001a23'
                -annotate "+$((cx - ${#n} * 3 - 1))+$((cy + 4))" "$n")
        done
        convert "$1" -font DejaVu-Sans-Bold -pointsize 10 "${marks[@]}" "$1"
    }

    configured_settings() {  # BALANCE
        cat <<JSON
{"username": "reviewer", "token": "sk-screenshot-token", "spend_allocation": 50.0,
 "current_balance": $1, "starting_balance": 45.0, "currency": "USD", "session_started": true,
 "hermes_url": ""}
JSON
    }
    # A week of readings every half hour up to the clock, spending through the day, more on some
    # days than on others, down to the 12.50 the stand-in answers.
    week_of_readings() {
        local now
        now=$(date -u -d "$CLOCK" +%s)
        awk -v now="$now" 'BEGIN {
            split("2.10 1.85 0.55 0.70 1.90 2.05 1.20", daily, " ")
            steps = 7 * 48
            total = 0
            for (i = 0; i < steps; i++) {
                t = now - (steps - i) * 1800
                hour = int((t % 86400) / 3600)
                if (hour >= 8 && hour < 20) total += daily[int(i / 48) + 1] / 24
            }
            balance = 12.50 + total
            print "time,balance,currency,account"
            for (i = 0; i < steps; i++) {
                t = now - (steps - i) * 1800
                hour = int((t % 86400) / 3600)
                if (hour >= 8 && hour < 20) balance -= daily[int(i / 48) + 1] / 24
                printf "%s,%.2f,USD\n", strftime("%Y-%m-%dT%H:%M:%SZ", t, 1), balance
            }
        }'
    }

    take() {  # SCENE WIDTH LANGUAGE OUT
        local scene=$1 width=$2 language=$3 out=$4 folder prefix="" window box
        folder=$(mktemp -d "$WORK/app.XXXXXX")
        local env=()
        [ "$language" != - ] && env=(env LANGUAGE="$language" LANG=C.UTF-8)
        if [ "$scene" = tray-icons ]; then
            "${env[@]}" "$BUILD/bench/bench_tray_icons" "$out" >"$WORK/program.log" 2>&1
            return
        fi
        case "$scene" in
            dashboard) prefix=/at60 && configured_settings 40.0 >"$folder/deepseek_settings.json" ;;
            alert | parts)
                prefix=/at85 && configured_settings 40.0 >"$folder/deepseek_settings.json" ;;
            # The stand-in answers 40.00 below /topup, $20.00 above the balance stored here.
            topup) prefix=/topup && configured_settings 20.0 >"$folder/deepseek_settings.json" ;;
            history)
                configured_settings 12.60 >"$folder/deepseek_settings.json"
                week_of_readings >"$folder/deepseek_history.csv"
                ;;
            calibrated)
                echo '{"calib_tokens": 40000000, "calib_topups": 20.0, "current_balance": 5.0}' \
                    >"$folder/deepseek_settings.json"
                ;;
        esac
        cp "$BUILD/bench/bench_configured_quillmere" "$folder/"
        : >"$WORK/parts"
        "${env[@]}" "$folder/bench_configured_quillmere" "$base_url$prefix" "$WORK/ca.pem" \
            --still-at "$CLOCK" --parts "$WORK/parts" >"$WORK/program.log" 2>&1 &
        app=$!
        window=$(wait_for_window)
        case "$scene" in
            dashboard | alert | parts | topup | history) wait_for_first_refresh ;;
        esac
        case "$scene" in
            form | calibrated | whole-form | welcome)
                # The welcome box comes 600 ms after the window. No window manager runs here, so
                # the box is given the keyboard before Return closes it.
                box=$(wait_for_window "$window")
                if [ "$scene" = welcome ]; then
                    window=$box
                else
                    xdotool windowfocus --sync "$box" key Return
                fi
                ;;
        esac
        [ -n "$width" ] && [ "$width" != - ] && [ "$scene" != history ] && resize "$window" "$width"
        if [ "$scene" = whole-form ]; then
            # As tall as the whole form, so that it needs no scrolling; without the scroll bar
            # the form is wider and may need fewer lines, so the height is fitted twice.
            local body frame
            for _ in 1 2; do
                sleep 1
                read -r _ _ _ body <<<"$(part settings_body)"
                read -r _ _ _ frame <<<"$(part settings_frame)"
                resize "$window" "$width" $(($(xdotool getwindowgeometry --shell "$window" |
                    sed -n 's/^HEIGHT=//p') + body - frame + 2))
            done
        fi
        if [ "$scene" = history ]; then
            # The History window, from the keyboard.
            xdotool windowfocus --sync "$window" key ctrl+h
            window=$(wait_for_window "$window")
            [ -n "$width" ] && [ "$width" != - ] && resize "$window" "$width"
        fi
        # The repaint after a resize.
        sleep 0.5
        capture "$window" "$out"
        [ "$scene" = parts ] && draw_parts "$out"
        stop_app
        rm -rf "$folder"
    }

    take "$3" "$4" "$5" "$6"
    echo "$6"
    exit 0
fi

usage() {
    sed -n '8,22p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
[ $# -ge 1 ] || usage

# The pictures the list names: "file scene width language" a line, # for comments.
listed() {
    grep -v '^\s*\(#\|$\)' "$LIST"
}

MODE=one
case "$1" in
    --all) MODE=all ;;
    --check) MODE=check ;;
    -*) usage ;;
esac

JOBS=$(mktemp)
FRESH=$(mktemp -d)
trap 'rm -rf "$JOBS" "$FRESH"' EXIT
if [ "$MODE" = one ]; then
    SCENE="${2:-dashboard}"
    case " $SCENES " in
        *" $SCENE "*) ;;
        *) echo "screenshot: unknown scene '$SCENE' ($SCENES)" >&2 && exit 2 ;;
    esac
    echo "$SCENE ${3:--} - $(realpath -m "$1")" >"$JOBS"
else
    while read -r file scene width language; do
        if [ "$MODE" = all ]; then
            out="$ROOT/$file"
        else
            out="$FRESH/$(echo "$file" | tr / _)"
        fi
        echo "$scene $width $language $out" >>"$JOBS"
    done < <(listed)
fi

if [ "$MODE" = check ]; then
    # Every picture the documents show is on the list, and every listed one is there.
    status=0
    shown=$(cd "$ROOT" && {
        grep -o '([^()]*\.png)' README.md | tr -d '()'
        for page in docs/*.md; do
            grep -o '([^()]*\.png)' "$page" | tr -d '()' | sed "s|^|docs/|"
        done
        find docs -name '*.png'
    } | sed 's|/\./|/|g' | sort -u)
    for file in $shown; do
        if ! listed | awk '{ print $1 }' | grep -qx "$file"; then
            echo "pictures: $file is not in docs/pictures.txt" >&2
            status=1
        fi
    done
    for file in $(listed | awk '{ print $1 }'); do
        [ -f "$ROOT/$file" ] || { echo "pictures: $file is listed but missing" >&2 && status=1; }
    done
    [ "$status" -eq 0 ] || exit 1
else
    bash "$ROOT/scripts/install-deps.sh"
fi

if [ -z "${QUILLMERE_BENCH_BUILD:-}" ]; then
    LAUNCHER=()
    if command -v ccache >/dev/null; then
        LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        export CCACHE_BASEDIR="$ROOT"
    fi
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON \
        -DQUILLMERE_BENCH=ON -DQUILLMERE_SANITIZE=OFF "${LAUNCHER[@]}" >/dev/null
    cmake --build "$BUILD" -j2 --target bench_configured_quillmere bench_loopback_service \
        bench_tray_icons
fi

while read -r scene width language out; do
    WORK=$(mktemp -d)
    mkdir -p "$WORK/run" && chmod 700 "$WORK" "$WORK/run"
    env HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_DATA_HOME="$WORK/.local/share" \
        XDG_RUNTIME_DIR="$WORK/run" QUILLMERE_BENCH_BUILD="$BUILD" \
        dbus-run-session -- bash "$ROOT/scripts/screenshot.sh" --in-session "$WORK" "$scene" \
        "$width" "$language" "$out" || { rm -rf "$WORK" && exit 1; }
    rm -rf "$WORK"
done <"$JOBS"

if [ "$MODE" = all ]; then
    render_environment >"$RENDERED_WITH"
elif [ "$MODE" = check ]; then
    # Where the programs and fonts are those the pictures were taken with, every pixel counts;
    # elsewhere fonts and their rendering differ, and each picture's size still tells whether
    # the window's layout changed.
    exact=1
    if ! diff -q <(render_environment) "$RENDERED_WITH" >/dev/null 2>&1; then
        exact=0
        echo "pictures: rendered with other programs or fonts than docs/pictures-rendered-with.txt" \
            "records; comparing sizes only" >&2
    fi
    status=0
    while read -r file scene width language; do
        fresh="$FRESH/$(echo "$file" | tr / _)"
        committed_size=$(identify -format '%wx%h' "$ROOT/$file")
        fresh_size=$(identify -format '%wx%h' "$fresh")
        if [ "$committed_size" != "$fresh_size" ]; then
            echo "pictures: $file is $committed_size, a fresh render is $fresh_size" \
                "(bash scripts/screenshot.sh --all takes them again)" >&2
            status=1
        elif [ "$exact" -eq 1 ]; then
            differing=$(compare -metric AE "$ROOT/$file" "$fresh" null: 2>&1 || true)
            if [ "$differing" != 0 ]; then
                echo "pictures: $file differs from a fresh render in $differing pixels" \
                    "(bash scripts/screenshot.sh --all takes them again)" >&2
                status=1
            fi
        fi
    done < <(listed)
    [ "$status" -eq 0 ] && echo "pictures: all $(listed | wc -l) match a fresh render"
    exit "$status"
fi
