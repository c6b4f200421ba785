#!/usr/bin/env bash
# Plays a game that walks three rooms: the start order of creation codes,
# create events, the game-start event, room creation code and room-start
# events; a persistent controller carried through every room (created once,
# merged into the instance its first room places again); a persistent room
# left and re-entered with its instance as it was left; room variables read
# and written; a timeline run forwards, backwards and looping.  Compiled
# and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"


count_of() {
  printf '%s\n' "$out" | grep -cxF "$1"
}

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines \
    "local creation code 100002" "local create 100002 in first" "ctrl create 100001" \
    "game start first" "room code first" "room start first with 2" "local room start 100002 x 4" \
    "vars 640 1000 10 2.50 renamed" \
    "moment 0 at 1" "moment 2 at 3" "moment 3 at 4" "backwards from 4" \
    "moment 3 at 2" "moment 2 at 1" "moment 0 at -1" "looped to 3" \
    "room end first" "local room end 100002" \
    "local create 100003 in kept" "room start kept with 2" "local room start 100003 x 1" \
    "room end kept" "local room end 100003" \
    "room start last with 1" "room end last" \
    "room start kept with 2" "local room start 100003 x 77" \
    "room end kept" "local room end 100003" \
    "local creation code 100002" "local create 100002 in first" "room code first" \
    "room start first with 2" "local room start 100002 x 4" \
    "room end first"
  [ "$(count_of "ctrl create 100001")" -eq 1 ] || fail "$mode: the persistent controller was created again"
  [ "$(count_of "local create 100003 in kept")" -eq 1 ] || fail "$mode: the kept room made its instance again"
  [ "$(count_of "game start first")" -eq 1 ] || fail "$mode: the game-start event ran again"
done

report
