#!/usr/bin/env bash
# Plays a game with a physics world: a ball (a circle of restitution 0.5)
# dropped on a static floor (a box) falls under the world's gravity,
# bounces with its restitution and comes to rest asleep on the floor.  Its
# collision event runs in the step's motion phase, after the step event
# and before the end step, the floor's (the first fixture of the pair)
# before the ball's, with the contact's point and normal.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  # Box2D's normal points from the first fixture (the floor) to the second
  # (the ball): up, and the contact point lies between the two surfaces.
  expect_lines "ball dynamic 1 mass 2.01" "Entering main loop." "first hit at step 28 with 1 point, normal 0,-1" \
    "contact at y 199" "rebound ratio 0.50" "order FB" "ball rests at 192 sleeping 1"
  case "$out" in
    *"out of order"*) fail "$mode: a collision event ran outside the motion phase" ;;
    *"ERROR"*) fail "$mode: an error was reported" ;;
  esac
done

report
