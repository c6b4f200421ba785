#!/usr/bin/env bash
# Plays a game of action lists that walks its rooms with the room actions
# (next, the current one again, previous, another by name; the transition
# arguments do nothing), testing for a previous and a next room in each,
# then saves the game, restarts it and loads the saved game, whose room's
# step ends the game.  Save and load with a name that is not a string do
# nothing.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  rm -rf "$work/home"
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "room room_a phase 0 previous 0 next 1 score 0" "room room_b phase 1 previous 1 next 1" \
    "room room_b phase 2 previous 1 next 1" "room room_a phase 3 previous 0 next 1" \
    "room room_c phase 4 previous 1 next 0 score 0" "room room_a phase 5 previous 0 next 1 score 0" \
    "step in room_c phase 5 score 42"
  [ -f "$work/home/.config/actionsrooms/rooms.sav" ] || fail "$mode: no saved game"
  [ "$(find "$work/home" -type f -name '3*' | wc -l)" -eq 0 ] || fail "$mode: a save under a number"
  case "$out" in *"step in room_a"* | *"step in room_b"*) fail "$mode: a step ran before the last room" ;; esac
done

report
