#!/usr/bin/env bash
# Plays a game that prints a line in each of its first three steps, with its
# output going to a file as under a launcher, and kills it without warning:
# every line it printed before the kill must be in the file, whole.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
start_game
# Wait for the third step's line, then kill the game.
wait_for_output -x "step 3"
end_game KILL
expect_lines "Entering main loop." "step 1" "step 2" "step 3"
[ -z "$(tail -c 1 "$log")" ] || fail "the output ends inside a line"
report
