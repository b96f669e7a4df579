#!/usr/bin/env bash
# The real window under a virtual X display: the game opens it on the Home menu, plays a touch
# script for three seconds, quits on the script's Q and shuts down cleanly, with a picture and a
# dump of the interface taken on the way; then a script presses PLAY and the level is played;
# then it wins level 1 from a second script and moves on to level 2 by itself.
# Usage: window_xvfb_test.sh <vindle> <resources> <work folder> <touch script> [<winning script>]
set -euo pipefail
game=$1 resources=$2 work=$3 script=$4 win=${5:-}

rm -rf "$work"
mkdir -p "$work"
# No sound card on CI machines: SDL's silent driver still runs the mixer.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The X11 and desktop-bus libraries SDL loads for a real display keep allocations past exit that
# LeakSanitizer reports as ours. Our own shutdown is leak-checked by app_tests on SDL's
# display-less driver.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --windowed --resources "$resources" --data "$work/data" --script "$script" \
    --frames 900 --report "$work/report.json" --screenshot-frame 60 --screenshot "$work/shot.png" \
    --ui-dump "$work/home.json" --ui-dump-frame 60 >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '"mode": "windowed"' "$work/report.json" || fail "it did not run in a window"
grep -q '"quit": true' "$work/report.json" || fail "the script's Q did not end the run"
grep -q '"frames": 180' "$work/report.json" || fail "the run did not end at the script's Q"
[ -s "$work/shot.png" ] || fail "no picture of frame 60"
if grep -E '\] \[(error|critical)\]' "$work/out.txt"; then
    fail "errors in the log"
fi
grep -q '"path": "Hub/Home/PlayButton"' "$work/home.json" || fail "the window did not open on Home"

printf 'tap ui Home/PlayButton 30\n' >"$work/play.txt"
status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --windowed --resources "$resources" --data "$work/data-play" --script "$work/play.txt" \
    --frames 300 --ui-dump "$work/play.json" >"$work/play-out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/play-out.txt"; fail "the play run's exit status $status"; }
grep -q '"path": "Game/PauseButton"' "$work/play.json" || { cat "$work/play.json"; fail "PLAY did not start the level"; }
! grep -q '"path": "Hub/Home/PlayButton"' "$work/play.json" || fail "Home still shows in play"
# A press no touch can make ends the window's run too, naming the element.
printf 'tap ui Game/PauseButton 30\n' >"$work/hidden.txt"
status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --windowed --resources "$resources" --data "$work/data-hidden" \
    --script "$work/hidden.txt" --frames 300 >"$work/hidden-out.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a press of a hidden element passed"
grep -q 'line 1, frame 30: the interface element Game/PauseButton is hidden' "$work/hidden-out.txt" ||
    { cat "$work/hidden-out.txt"; fail "the failed press was not explained"; }

if [ -n "$win" ]; then
    status=0
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$game" --windowed --resources "$resources" --data "$work/data-win" --script "$win" \
        --level 0:0 --frames 1500 --report "$work/win.json" >"$work/win.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$work/win.txt"; fail "the winning run's exit status $status"; }
    grep -q '"levelIndex": 1' "$work/win.json" || { cat "$work/win.json"; fail "level 1 was not won"; }
fi
echo "window run passed"
