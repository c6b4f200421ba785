#!/usr/bin/env bash
# Plays a game without drawing from its start to its end: the phases of a
# step in order, an alarm, a key press played back from an input record file,
# a saved game written and loaded again at the start of the next step, a
# room change, a restart of the game and the end of the game.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# Two input frames: nothing in the first step, the key A pressed and held in
# the second (frame layout: key held flags at 2060, pressed flags at 2572).
python3 - "$work/prog/input.rec" <<'PY'
import sys
frames = bytearray(2 * 2939)
second = 2939
frames[second + 2052] = 65      # last key
frames[second + 2060 + 65] = 1  # held
frames[second + 2572 + 65] = 1  # pressed
open(sys.argv[1], "wb").write(frames)
PY

for mode in compiled text; do
  flag=""
  [ "$mode" = text ] && flag="--text"
  "$pack" $flag "$here/game.json" "$work/prog/assets/game.unx" || { fail "brickpack ($mode)"; continue; }
  rm -f "$work/home/.config/steptest/state.sav"
  out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" -playback input.rec 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || fail "$mode game: exit status $status"
  expect_lines "create" "Entering main loop." "begin 1" "alarm 0" "#! GAME_SAVE" "pressed A" "end of the saving step" "#! GAME_LOAD" "restored" \
    "room end" "restart" "create" "begin 1" "alarm 0" "#! GAME_LOAD" "restored" "room end" "the end"
  case "$out" in *"pressed A"*"pressed A"*) fail "$mode game: the played-back press came twice" ;; esac
  [ -s "$work/home/.config/steptest/state.sav" ] || fail "$mode game: no saved game in the save area"
done

report
