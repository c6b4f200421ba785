#!/usr/bin/env bash
# Builds a small game with the game builder (compiled and as text), starts
# the program on it from its "assets/" folder and checks the start-up lines
# and the exit status; a damaged game file must end the start with status 1.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# Runs the program with the given arguments; sets status and out.  The
# game ends itself as its first room starts.
run() {
  out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" "$@" 2>&1)"
  status=$?
}


for mode in compiled text; do
  flag=""
  [ "$mode" = text ] && flag="--text"
  if ! "$pack" $flag "$here/game.json" "$work/prog/assets/game.unx"; then
    fail "brickpack ($mode)"
    continue
  fi
  run
  [ "$status" -eq 0 ] || fail "$mode game: exit status $status"
  expect_lines "CommandLine: -game game.unx" "RunnerLoadGame() - assets/game.unx" "Loaded File assets/game.unx" \
    "Get Resolution" "HighScore.." "filename = $work/home/.config/starttest/hiscore.dat" "Reading highscore file" \
    "finished reading HighScores!!
Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..DPlay..Physics..Gamepad..Buffers..Networking..Tobu..Fini" \
    "Create Window" "Init Graphics" "IO Init" "VM Init" "Do The Work" "LoadGameData()" \
    "Process Chunk: SCPT" "PrepareGame()" "Script_Prepare() " "Finished PrepareGame() " "Run_Start"
done

# The name is looked up in lower case below assets/.
run -game GAME.UNX
[ "$status" -eq 0 ] || fail "capitalised name: exit status $status"
expect_lines "RunnerLoadGame() - assets/game.unx" "Run_Start"

# A damaged file ends the start: the problem, the message, status 1.
head -c 100 "$work/prog/assets/game.unx" > "$work/prog/assets/broken.unx"
run -game broken.unx
[ "$status" -eq 1 ] || fail "damaged game: exit status $status"
expect_lines "Get Resolution" "Bad game data: the FORM length does not match" "Failed to load the game"
case "$out" in *"Create Window"*) fail "damaged game opened a window" ;; esac

# A compiled game naming a function that does not exist: the fatal report
# and status 1.
"$pack" "$here/game.json" "$work/prog/assets/unbound.unx" || fail "brickpack (unbound)"
perl -pi -e 's/ds_map_create/ds_map_crexte/g' "$work/prog/assets/unbound.unx"
run -game unbound.unx -noerrors
[ "$status" -eq 1 ] || fail "unbound function: exit status $status"
expect_lines "LoadGameData()" "ERROR!!! :: Error on load" "Unable to find function ds_map_crexte"
case "$out" in *"Run_Start"*) fail "unbound function: the game started" ;; esac

# A game that is not there.
run -game missing.unx
[ "$status" -eq 1 ] || fail "missing game: exit status $status"
expect_lines "FAILED to load File assets/missing.unx" "Failed to load the game"

# No X display to show the game in (none named, or one that does not
# answer): the line that says so, nothing loaded or started after it, status
# 1, and the program ends by itself (the time limit only guards a hang).
"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack (no display)"
for display in "" ":987"; do
  mode="display '${display}'"
  if [ -z "$display" ]; then
    out="$(cd / && HOME="$work/home" timeout 60 env -u DISPLAY "$work/prog/brickloom" 2>&1)"
  else
    out="$(cd / && HOME="$work/home" DISPLAY="$display" timeout 60 "$work/prog/brickloom" 2>&1)"
  fi
  status=$?
  [ "$status" -ne 124 ] || fail "$mode: the program did not end"
  [ "$status" -eq 1 ] || fail "$mode: exit status $status"
  expect_lines "Loaded File assets/game.unx" "Create Window" "Unable to open the X display"
  for later in "Init Graphics" "LoadGameData()" "Sound_Prepare()" "Run_Start" "Entering main loop."; do
    case "$out" in *"$later"*) fail "$mode: went on to $later" ;; esac
  done
done

report
