#!/usr/bin/env bash
# The day's endless run in the real window under a virtual X display: the daily clock asks a
# time server that refuses (the device clock is used), the tower is built and the touch script
# climbs it until the run ends.
# Usage: window_endless_test.sh <vindle> <resources> <work folder> <touch script>
set -euo pipefail
game=$1 resources=$2 work=$3 script=$4

rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# See window_xvfb_test.sh: the X11 libraries' allocations past exit are not ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --windowed --endless --time-server 127.0.0.1:9 --resources "$resources" \
    --data "$work/data" --script "$script" --frames 600 --report "$work/report.json" --verbose \
    >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '"mode": "windowed"' "$work/report.json" || fail "it did not run in a window"
grep -q 'Daily run of day' "$work/out.txt" || fail "no daily run started"
grep -q '"endless"' "$work/report.json" || fail "the report has no endless run"
echo "PASS"
