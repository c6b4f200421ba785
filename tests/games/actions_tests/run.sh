#!/usr/bin/env bash
# Plays a game of the framework and test actions: the value tests with every
# comparison code, the count, score, lives and health tests, the dice, the
# alignment, place and object tests absolute and relative, the room, mouse
# and script tests and the obsolete names, called from code; then an action
# list with test actions heading blocks (with "not", relative, and applied to
# the instances of an object), variables set relative, a repeat, the
# inherited event and a room change.  The relative flag is clear in every
# event that did not set it.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "if_variable 1011010111" "Cannot compare arguments." "mixed kinds 0" \
    "score lives health 1011101101" "if_number 111011" "dice 200 200 1" "if text 0.25" "aligned 101" \
    "place 01101101" "user event relative 0" "relative place 01101 after the user event 1" "relative flag 01" \
    "rooms 01" "mouse 100" "script 1a345@32" "obsolete 0" \
    "Entering main loop." "child step" "parent step for obj_child" \
    "step relative 0" "list: score is 5" "list: two balls" "list: wall below" "list: not free below" \
    "list: every ball at y 16" "list: not every ball at x 64" "list: some ball at x 64" \
    "list: score 18 first ball at 68 relative 0" "list: it's \"quoted\"" \
    "last room: previous 1 next 0"
  case "$out" in *"list: score is not 5"* | *"list: not two balls"* | *"list: free below"*) fail "$mode: a wrong branch ran" ;; esac
done

report
