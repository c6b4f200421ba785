#!/usr/bin/env bash
# Builds a game with objects (parents, collision events against another
# object, alarms) compiled and as text, and checks that the program loads
# and prepares them; a parent cycle ends the load and event code that does
# not compile ends the start, both with status 1.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# Runs the program on a game; sets status and out.  A game that does not
# end is stopped after a while.
run() {
  out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" -game "$1" 2>&1)"
  status=$?
}


for mode in compiled text; do
  flag=""
  [ "$mode" = text ] && flag="--text"
  if ! "$pack" $flag "$here/game.json" "$work/prog/assets/objects.unx"; then
    fail "brickpack ($mode)"
    continue
  fi
  run objects.unx
  [ "$status" -eq 0 ] || fail "$mode game: exit status $status"
  expect_lines "Process Chunk: OBJT" "Object_Prepare() " "Preparing 4 objects:" $'\tObjects 0: obj_base' \
    $'\tObjects 1: obj_child' $'\tObjects 2: obj_wall' $'\tObjects 3: obj_end' "Finished PrepareGame() " \
    "the child was created"
  case "$out" in *"Failed"*) fail "$mode game failed to start" ;; esac
done

# Parents that form a cycle are a malformed file.
"$pack" --text "$here/broken/cycle.json" "$work/prog/assets/cycle.unx" || fail "brickpack (cycle)"
run cycle.unx
[ "$status" -eq 1 ] || fail "parent cycle: exit status $status"
expect_lines "the parents of object 0 form a cycle" "Failed to load the game"

# Code that does not compile stops the start at the objects' preparation.
"$pack" --text "$here/broken/bad_code.json" "$work/prog/assets/bad_code.unx" || fail "brickpack (bad code)"
run bad_code.unx
[ "$status" -eq 1 ] || fail "bad event code: exit status $status"
expect_lines "Preparing 1 objects:" "COMPILATION ERROR in code action" "Error in code at line 1:"
# The compiled build refuses the same code.
if "$pack" "$here/broken/bad_code.json" "$work/prog/assets/bad_code.unx" 2>/dev/null; then
  fail "brickpack compiled code that does not compile"
fi

report
