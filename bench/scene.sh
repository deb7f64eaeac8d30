# The scene both bench/measure.sh and bench/profile.sh run their programs in; sourced by them
# inside their private session bus and keyring, with BUILD and BASELINE (empty without one) set.
# It leaves: WORK, a folder removed at exit; a private X server on DISPLAY; the loopback DeepSeek
# stand-in at base_url, its CA in $WORK/ca.pem; each build's program copies in
# $WORK/BUILD/first and $WORK/BUILD/configured (builds: after, and before with a baseline;
# build_dir names a build's folder); the configured start's settings without and with the token
# ($WORK/settings.json, $WORK/settings_token.json); and secret_key, the password-store entry the
# configured start reads, for the floors.
WORK=$(mktemp -d)
mkfifo "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
xvfb=$!
coproc SERVICE { exec "$BUILD/bench/bench_loopback_service" "$WORK/ca.pem"; }
service=$SERVICE_PID
trap 'exec {SERVICE[1]}>&-; kill $xvfb 2>/dev/null; wait $service 2>/dev/null; rm -rf "$WORK"' EXIT
read -r -u "${SERVICE[0]}" base_url
# Xvfb names its display once it accepts connections.
read -r display <"$WORK/display"
export DISPLAY=:$display QT_QPA_PLATFORM=xcb

# Each program runs from a folder of its own, where it finds (or does not find) its settings.
builds=(after)
[ -n "$BASELINE" ] && builds+=(before)
build_dir() { if [ "$1" = before ]; then echo "$BASELINE"; else echo "$BUILD"; fi; }
for b in "${builds[@]}"; do
    mkdir -p "$WORK/$b/first" "$WORK/$b/configured"
    cp "$(build_dir "$b")/src/quillmere" "$WORK/$b/first/"
    cp "$(build_dir "$b")/bench/bench_configured_quillmere" "$WORK/$b/configured/"
done
# Written out now: pages of a fresh copy still in the page cache count as private dirty memory.
sync "$WORK"/*/*/*
# A configured start as a user has it: the token in the password store, in the entry of the
# settings file, not in the file. A start given it in the file (a warm-up) puts it there.
cat >"$WORK/settings.json" <<'JSON'
{"username": "bench", "spend_allocation": 50.0,
 "current_balance": 40.0, "starting_balance": 45.0, "currency": "USD", "session_started": true}
JSON
sed 's/"username": "bench",/"username": "bench", "token": "sk-bench-token",/' "$WORK/settings.json" \
    >"$WORK/settings_token.json"
# The floors read the entry this build's configured start reads.
secret_key="deepseek-api-token:$(realpath "$WORK/after/configured")/deepseek_settings.json"
