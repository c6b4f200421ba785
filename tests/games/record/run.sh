#!/usr/bin/env bash
# Plays a game without drawing with "-record" until it ends itself after 60
# steps: every step writes one 2939-byte input frame, so the file shows each
# step, and the time taken shows that the loop kept to the room's speed.
# Then plays the file back with "-playback", which must read it and write
# nothing, also when "-record" is given as well.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

play() {
  local started
  started=$(date +%s%N)
  out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" "$@" 2>&1)"
  status=$?
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
}

"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
play -record input.rec
[ "$status" -eq 0 ] || fail "the game did not end by itself (status $status)"
case "$out" in *"Entering main loop."*) ;; *) fail "the main loop was not entered" ;; esac
size=$(stat -c %s "$work/prog/input.rec" 2>/dev/null || echo 0)
frames=$((size / 2939))
[ $((size % 2939)) -eq 0 ] || fail "the record file is not whole frames ($size bytes)"
[ "$frames" -ge 60 ] && [ "$frames" -le 61 ] || fail "$frames steps were recorded for 60 steps"
# 60 steps at room speed 30 take two seconds; never much less.
[ "$elapsed_ms" -ge 1800 ] || fail "60 steps at room speed 30 took only $elapsed_ms ms"

cp "$work/prog/input.rec" "$work/prog/before.rec"
play -record input.rec -playback input.rec
[ "$status" -eq 0 ] || fail "playback: the game did not end by itself (status $status)"
cmp -s "$work/prog/input.rec" "$work/prog/before.rec" || fail "playback wrote into the file"

report
