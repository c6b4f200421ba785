#!/usr/bin/env bash
# A game file whose cross-references name what it does not define.  A room
# order naming a missing room (or a ROOM chunk without rooms) is refused at
# load: the program says so and ends with status 1.  An instance of a
# missing object, and a background layer and a view naming a missing
# background and object, are played as the game file says: the instance is
# there without an object, the layer and view have nothing to show or follow.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

game="$work/prog/assets/game.unx"
# Builds the game, applies the changes (patch.pl's, one per argument) and
# plays it.
play_changed() {
  "$pack" "$here/game.json" "$game" || { fail "brickpack ($mode)"; return 1; }
  perl "$here/patch.pl" "$game" "$@" || { fail "patch ($mode)"; return 1; }
  out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" 2>&1)"
  status=$?
}

for change in "room-order 1 7" "room-order 0 -1" "room-count 0"; do
  mode="$change"
  play_changed "$change" || continue
  [ "$status" -eq 1 ] || fail "$mode: exit status $status"
  missing=7
  case "$change" in "room-order 0 -1") missing=-1 ;; "room-count 0") missing=0 ;; esac
  expect_lines "LoadGameData()" "Bad game data: the room order names room $missing, which the game does not define" \
    "Failed to load the game"
  case "$out" in *"Entering main loop."*) fail "$mode: the game started" ;; esac
done

mode="missing object"
if play_changed "instance-object 0 1 99" "layer 0 0 42" "view 0 0 77"; then
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "Run_Start" "in room 0: 100001 of object 0" "in room 0: 100002 of object 99" \
    "background 0 scale 1 view 77" "Entering main loop." "in room 1: 100001 of object 0" "background 0 scale 1 view -1"
  case "$out" in *"in room 1: 100002"*) fail "$mode: the instance without an object left its room" ;; esac
fi

report
