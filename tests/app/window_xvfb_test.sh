#!/usr/bin/env bash
# The real window under a virtual X display: the game opens it on its splash, plays a touch
# script for three seconds, quits on the script's Q and shuts down cleanly, with a picture and a
# dump of the interface taken on the way; then a script presses PLAY once the start-up has put
# Home up and the level is played; then it wins level 1 from a second script and goes on to
# level 2 by the results' Next; then, from Home, a script plays level 1 to its results and goes
# back Home by the buttons, the win saved.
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
    --ui-dump "$work/splash.json" --ui-dump-frame 60 >"$work/out.txt" 2>&1 || status=$?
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
# A second in, the splash's platform logo covers the window.
grep -q '"path": "Splash(Clone)/Group/PlatformLogo/Name"' "$work/splash.json" ||
    { cat "$work/splash.json"; fail "the window did not open on the splash"; }
grep -q '"text": "VELMORA"' "$work/splash.json" || fail "the splash's logo has no name"

printf 'tap ui Home/PlayButton from 30\n' >"$work/play.txt"
status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --windowed --resources "$resources" --data "$work/data-play" --script "$work/play.txt" \
    --frames 900 --ui-dump "$work/play.json" >"$work/play-out.txt" 2>&1 || status=$?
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
    # The results are the player's: Next once their buttons take touches.
    { cat "$win"; printf 'tap ui Level/Buttons/NextButton from 2\n'; } >"$work/win-next.txt"
    status=0
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$game" --windowed --resources "$resources" --data "$work/data-win" \
        --script "$work/win-next.txt" --level 0:0 --frames 1500 --report "$work/win.json" \
        >"$work/win.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$work/win.txt"; fail "the winning run's exit status $status"; }
    grep -q '"levelIndex": 1' "$work/win.json" || { cat "$work/win.json"; fail "level 1 was not won"; }

    # From Home. A scripted run plays the same frames in the window as headless, so a headless
    # run finds where PLAY lands and when level 1 is ready; the win script, found for a level
    # ready at a whole number of 0.02 s physics steps, is moved to match.
    printf 'tap ui Home/PlayButton from 1\n' >"$work/pilot.txt"
    "$game" --headless --resources "$resources" --data "$work/data-pilot" \
        --script "$work/pilot.txt" --frames 1200 --report "$work/pilot.json" \
        >"$work/pilot-out.txt" 2>&1 || { cat "$work/pilot-out.txt"; fail "the headless pilot failed"; }
    read -r pressed ready < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
ready = [e["frame"] for e in r["events"] if e["event"] == "OnLevelReady"]
print(r["presses"][0]["frame"], ready[0] if ready else -1)' "$work/pilot.json")
    [ "$ready" -gt 0 ] || fail "PLAY from Home did not start level 1 headless"
    found=$(sed -n 's/.*ready at frame \([0-9]*\).*/\1/p' "$win")
    # A level run plays one frame before its first; a whole number of steps is six frames.
    wait=$(((6 - (ready - found - 1) % 6) % 6))
    shift=$((ready + wait - found))
    {
        printf 'tap ui Home/PlayButton %d\n' $((pressed + wait))
        awk -v d="$shift" '$1 == "hold" { print "hold", $2, $3 + d, $4 + d }
                           $1 == "tap" && $2 != "ui" { print "tap", $2, $3 + d }' "$win"
        printf 'tap ui Level/Buttons/HomeButton from %d\n' $((ready + wait))
    } >"$work/through.txt"
    status=0
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$game" --windowed --resources "$resources" --data "$work/data-through" \
        --script "$work/through.txt" --frames 1800 --ui-dump "$work/through.json" \
        >"$work/through-out.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$work/through.txt" "$work/through-out.txt"; fail "the play-through's exit status $status"; }
    python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
sys.exit(0 if any(e["path"] == "Hub/Home/PlayButton" and e["interactable"] for e in d["elements"]) else 1)' \
        "$work/through.json" || { cat "$work/through.json"; fail "the results' Home did not lead back to Home"; }
    blob=$(sed -n 's/.*"base64": "\([^"]*\)".*/\1/p' \
        "$work/data-through/OrvanePlatform/players/local_player/blobs.json" | head -n 1)
    printf '%s' "$blob" | base64 -d | grep -q '"LevelName":"Level_1","IsComplete":true' ||
        fail "the saved record does not hold level 1's win"
fi
echo "window run passed"
