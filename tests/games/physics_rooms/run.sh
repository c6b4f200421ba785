#!/usr/bin/env bash
# Plays a game of two rooms with physics worlds.  The first room is
# persistent: its ball keeps its body and its place while the player is in
# the second room, and falls on when the room is entered again.  A
# persistent instance with physics travels between the rooms and gets a body
# in each room's world.  The game ends in the second room, so the kept room
# and its world (with the ball's body) go at the exit, which ends normally.
# Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  # The carrier starts each room with a new body at rest where it was.
  expect_lines "Entering main loop." "leaving a: ball at 105" "in b: carrier at 105, mass 4.02" \
    "in b: carrier fell to 110" "back in a: ball at 105 (left at 105), mass 2.01" "a again: ball fell to 120" \
    "in b: carrier at 116, mass 4.02" "ending in b"
  case "$out" in
    *"ERROR"*) fail "$mode: an error was reported" ;;
  esac
done

report
