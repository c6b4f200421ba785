#!/usr/bin/env bash
# Plays a game without drawing for a few seconds with "-record": every step
# writes one 2939-byte input frame, so the file shows that the step loop ran
# at the room's speed.  Then plays the file back with "-playback", which must
# read it and write nothing, also when "-record" is given as well.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# The game never ends by itself: it plays for `seconds` after entering its
# main loop and is stopped (SIGTERM: status 143).
play() {
  local seconds="$1"
  shift
  start_game "$@" || fail "the main loop was not entered"
  sleep "$seconds"
  end_game TERM
}

"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
play 2 -record input.rec
[ "$status" -eq 143 ] || fail "the game did not keep running (status $status)"
size=$(stat -c %s "$work/prog/input.rec" 2>/dev/null || echo 0)
frames=$((size / 2939))
[ $((size % 2939)) -eq 0 ] || fail "the record file is not whole frames ($size bytes)"
# Room speed 30 for about two seconds of play.
[ "$frames" -ge 20 ] || fail "only $frames steps were recorded"
[ "$frames" -le 120 ] || fail "$frames steps in two seconds at room speed 30"

cp "$work/prog/input.rec" "$work/prog/before.rec"
play 1 -record input.rec -playback input.rec
[ "$status" -eq 143 ] || fail "playback: the game did not keep running (status $status)"
cmp -s "$work/prog/input.rec" "$work/prog/before.rec" || fail "playback wrote into the file"

report
