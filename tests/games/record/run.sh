#!/usr/bin/env bash
# Plays a game without drawing for a few seconds with "-record": every step
# writes one 2939-byte input frame, so the file shows that the step loop ran
# at the room's speed.  Then plays the file back with "-playback", which must
# read it and write nothing, also when "-record" is given as well.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# The game never ends by itself: it runs for `seconds` and is stopped.
play() {
  local seconds="$1"
  shift
  out="$(cd / && HOME="$work/home" timeout "$seconds" "$work/prog/brickloom" "$@" 2>&1)"
  status=$?
}

"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
play 3 -record input.rec
[ "$status" -eq 124 ] || fail "the game did not keep running (status $status)"
case "$out" in *"Entering main loop."*) ;; *) fail "the main loop was not entered" ;; esac
size=$(stat -c %s "$work/prog/input.rec" 2>/dev/null || echo 0)
frames=$((size / 2939))
[ $((size % 2939)) -eq 0 ] || fail "the record file is not whole frames ($size bytes)"
# Room speed 30 for about two seconds of play after the start.
[ "$frames" -ge 20 ] || fail "only $frames steps were recorded"
[ "$frames" -le 120 ] || fail "$frames steps in three seconds at room speed 30"

cp "$work/prog/input.rec" "$work/prog/before.rec"
play 2 -record input.rec -playback input.rec
[ "$status" -eq 124 ] || fail "playback: the game did not keep running (status $status)"
cmp -s "$work/prog/input.rec" "$work/prog/before.rec" || fail "playback wrote into the file"

report
