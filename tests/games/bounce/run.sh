#!/usr/bin/env bash
# Plays a game whose instances meet solid walls through their sprites'
# boxes: a ball moving 4 pixels a step is put back where it was (its right
# edge one pixel before the wall, so a box one pixel too wide would meet the
# wall a step early), turns in its collision event and moves away at once,
# never inside the wall; a ball falling under gravity is put back above a
# wall, comes down into contact with it and rests there.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "Entering main loop." "ball hits the wall at 50" "ball leaves at 46 hspeed -4" \
    "faller lands at 92" "ball at -26, faller at 92"
  case "$out" in
    *"inside the wall"*) fail "$mode: the ball ended a step inside the wall" ;;
  esac
done

report
