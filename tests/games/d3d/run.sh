#!/usr/bin/env bash
# Plays a game that uses the 3D built-ins: 3D mode, the transform stack's
# answers, a model saved to the save area and read back (and the answers
# of loads that find nothing or get no name), and a frame that draws a lit
# block in front of the read-back model with hidden-surface removal, saved
# as a PNG whose pixels the test checks.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  rm -rf "$work/home"
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "start 1" "pushes 51" "pop on empty 0" "save -1" "load 1" \
    "d3d_model_load - unable to find file nothere.d3d" "missing 0" "bad name -1" "reuse 0"
  saved="$work/home/.config/d3dtest"
  [ "$(head -c 7 "$saved/floor.d3d" 2>/dev/null)" = $'100\n1\n1' ] || fail "$mode: floor.d3d does not begin with 100 and 1"
  grep -q '^15     0.0000     0.0000     0.0000    40.0000    40.0000     0.0000     1.0000     1.0000     0.0000     0.0000$' \
    "$saved/floor.d3d" || fail "$mode: the floor command line"
  [ -f "$saved/d3d.png" ] || { fail "$mode: no d3d.png"; continue; }
  checks=(
    "50,50|254 0 0|the lit near face of the block"
    "70,70|254 0 0|the block in front of the model"
    "90,90|0 255 0|the model where the block does not hide it"
    "150,120|0 0 0|the room colour"
  )
  queries=()
  for c in "${checks[@]}"; do queries+=("${c%%|*}"); done
  mapfile -t answers < <(png_query "$saved/d3d.png" "${queries[@]}")
  for i in "${!checks[@]}"; do
    rest="${checks[$i]#*|}"
    [ "${answers[$i]:-}" = "${rest%%|*}" ] || fail "$mode: ${rest#*|} at ${queries[$i]} is '${answers[$i]:-}', not '${rest%%|*}'"
  done
done

report
