#!/usr/bin/env bash
# A second game on a data folder that another one holds says so, exits non-zero and changes
# nothing in the folder; once the holder is gone the game runs there.
# Usage: data_folder_lock_test.sh <vindle> <resources> <work folder>
set -euo pipefail
game=$1 resources=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
data="$work/data"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
run() {
    "$game" --headless --no-platform --resources "$resources" --data "$data" --frames 30 "$@"
}

run >"$work/first.txt" 2>&1 || { cat "$work/first.txt"; fail "the first run failed"; }
listing() { find "$data" -printf '%P %s %T@\n' | sort; }
before=$(listing)

# The first game holds the folder's lock (flock(1) takes the same lock the game takes).
status=0
flock --nonblock "$data/vindle.lock" "$game" --headless --no-platform --resources "$resources" \
    --data "$data" --frames 30 >"$work/second.txt" 2>&1 || status=$?
cat "$work/second.txt"
[ "$status" -ne 0 ] || fail "the second game ran"
grep -q "already running with the data folder '$data'" "$work/second.txt" ||
    fail "the second game did not say why it stopped"
[ "$(listing)" = "$before" ] || fail "the second game changed the data folder"

run >"$work/third.txt" 2>&1 || { cat "$work/third.txt"; fail "the game did not run once the lock was free"; }
echo "data folder lock passed"
