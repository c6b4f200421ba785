#!/usr/bin/env bash
# Plays a game with a ring-shaped sprite whose collision mask has a hole:
# precise point, rectangle, circle and line tests see the hole where the
# bounding box does not, a scaled ring is tested through its scale, and a
# dot inside the hole raises no collision event until it moves onto the
# ring.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "point in the hole: precise 0, box 1" "point on the ring: 1" "rectangle in the hole: 0" \
    "circle in the hole: 0" "line across: 1" "line in the hole: 0" "scaled: 1 0" "Entering main loop." \
    "dot moves onto the ring" "dot hits the ring at 106,100"
  case "$out" in
    *"dot hits the ring at 100,100"*) fail "$mode: a collision event in the hole" ;;
  esac
done

report
