#!/usr/bin/env bash
# Levels 1 to 5 of pack 0 are won in the real window under a virtual X display: each plays its
# winning touch script from its own start and must reach the next level by the results' Next.
# The five runs go side by side (each paced to 60 frames a second).
# Usage: window_levels_test.sh <vindle> <resources> <work folder> <scripts folder>
set -euo pipefail
game=$1 resources=$2 work=$3 scripts=$4

rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# See window_xvfb_test.sh: the display's libraries leak past exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

pids=()
for level in 1 2 3 4 5; do
    # Next once the results' buttons take touches.
    { cat "$scripts/win_scripts/Level_${level}.txt"; printf 'tap ui Level/Buttons/NextButton from 2\n'; } \
        >"$work/script-$level.txt"
    (
        timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" \
            "$game" --windowed --resources "$resources" --data "$work/data-$level" \
            --script "$work/script-$level.txt" --level "0:$((level - 1))" \
            --frames 1900 --report "$work/level-$level.json" >"$work/level-$level.txt" 2>&1
    ) &
    pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
    level=$((i + 1))
    if ! wait "${pids[$i]}"; then
        cat "$work/level-$level.txt"
        echo "FAIL: level $level: the window run failed" >&2
        failed=1
    elif ! grep -q "\"levelIndex\": $level" "$work/level-$level.json"; then
        cat "$work/level-$level.json"
        echo "FAIL: level $level was not won in the window" >&2
        failed=1
    elif grep -E '\] \[(error|critical)\]' "$work/level-$level.txt"; then
        echo "FAIL: level $level: errors in the log" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "levels 1 to 5 won in the window"
