#!/usr/bin/env bash
# Takes a PNG of Quillmere's window as a user sees it, for a review or the documents: the real
# program under a private X server, on a private session bus with a throw-away keyring and
# settings folder. The dashboard scenes run the benchmarks' build of the program, whose DeepSeek
# calls go to a loopback stand-in, so nothing reaches the network, the desktop or your keyring.
# Usage: bash scripts/screenshot.sh OUT.png [SCENE] [WIDTH]
#   SCENE: dashboard (a configured start at 60 %, the default), alert (85 %, with the budget
#   alert), topup (a balance $20.00 above the stored one: the top-up notice) or form (a first
#   start: the settings form, its welcome box closed). WIDTH resizes the window first (430 is the
#   narrowest). The window speaks the language LANGUAGE or LANG asks for.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLMERE_BENCH_BUILD:-$ROOT/build-bench}"

# The second half runs inside the private session that the first half starts.
if [ "${1:-}" = --in-session ]; then
    OUT=$2 SCENE=$3 WIDTH=$4 WORK=$5
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null

    # Xvfb picks a free display itself and names it once it accepts connections.
    mkfifo "$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    xvfb=$!
    app=""
    service=""
    finish() {
        if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
        if [ -n "$service" ]; then
            exec {SERVICE[1]}>&-
            wait "$service" 2>/dev/null || true
        fi
        kill "$xvfb" 2>/dev/null || true
    }
    trap finish EXIT
    read -r display <"$WORK/display"
    export DISPLAY=:$display QT_QPA_PLATFORM=xcb

    # The program runs from a folder of its own, where it keeps its settings.
    mkdir -p "$WORK/app"
    if [ "$SCENE" = form ]; then
        cp "$BUILD/src/quillmere" "$WORK/app/"
        program=("$WORK/app/quillmere")
    else
        coproc SERVICE { exec "$BUILD/bench/bench_loopback_service" "$WORK/ca.pem"; }
        service=$SERVICE_PID
        read -r -u "${SERVICE[0]}" base_url
        # The stand-in answers 20.00 below /at60, 7.50 below /at85 and 40.00 below /topup, of the
        # 50.00 bought here; the top-up's scene stores 20.00 before it.
        prefix=/at60
        stored=40.0
        [ "$SCENE" = alert ] && prefix=/at85
        if [ "$SCENE" = topup ]; then prefix=/topup stored=20.0; fi
        cp "$BUILD/bench/bench_configured_quillmere" "$WORK/app/"
        cat >"$WORK/app/deepseek_settings.json" <<JSON
{"username": "reviewer", "token": "sk-screenshot-token", "spend_allocation": 50.0,
 "current_balance": $stored, "starting_balance": 45.0, "currency": "USD", "session_started": true,
 "hermes_url": ""}
JSON
        program=("$WORK/app/bench_configured_quillmere" "$base_url$prefix" "$WORK/ca.pem")
    fi
    "${program[@]}" >"$WORK/program.log" 2>&1 &
    app=$!

    window_named() {  # TITLE: the program's visible top-level window of that title
        xdotool search --onlyvisible --pid "$app" --name "^$1\$" 2>/dev/null | head -n 1 || true
    }
    window=""
    for _ in $(seq 100); do
        window=$(window_named Quillmere)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "screenshot: the window did not come up; the program said:" >&2
        cat "$WORK/program.log" >&2
        exit 1
    fi
    if [ "$SCENE" = form ]; then
        # The welcome box comes 600 ms after the window and would cover it. No window manager runs
        # here, so the box is given the keyboard before Return closes it.
        box=""
        for _ in $(seq 50); do
            box=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" |
                head -n 1 || true)
            [ -n "$box" ] && break
            sleep 0.1
        done
        [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
    fi
    if [ -n "$WIDTH" ]; then
        height=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
        xdotool windowsize --sync "$window" "$WIDTH" "$height"
    fi
    # The first refresh of a configured start, and the repaint after a resize.
    sleep 2
    import -window "$window" "$OUT"
    echo "$OUT"
    exit 0
fi

if [ $# -lt 1 ]; then
    sed -n '6,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
OUT="$(realpath -m "$1")"
SCENE="${2:-dashboard}"
WIDTH="${3:-}"
case "$SCENE" in
    dashboard | alert | topup | form) ;;
    *) echo "screenshot: unknown scene '$SCENE' (dashboard, alert, topup or form)" >&2 && exit 2 ;;
esac

bash "$ROOT/scripts/install-deps.sh"
missing=()
command -v xdotool >/dev/null || missing+=(xdotool)
command -v import >/dev/null || missing+=(imagemagick)
if [ "${#missing[@]}" -gt 0 ]; then
    SUDO=()
    [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null
fi

LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$ROOT"
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_BENCH=ON -DQUILLMERE_SANITIZE=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j2 --target quillmere bench_configured_quillmere bench_loopback_service

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/run" && chmod 700 "$WORK" "$WORK/run"
env HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_DATA_HOME="$WORK/.local/share" \
    XDG_RUNTIME_DIR="$WORK/run" \
    dbus-run-session -- bash "$ROOT/scripts/screenshot.sh" --in-session "$OUT" "$SCENE" "$WIDTH" \
    "$WORK"
