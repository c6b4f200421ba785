#!/usr/bin/env bash
# Plays a game whose draw event uses each drawing family once (shapes,
# colours, a sprite plain and scaled, a background, text, the instance
# itself, a surface, tiles with a hidden layer, a textured primitive) and
# saves the screen and the surface as PNG files in the save area; the test
# decodes both and checks known pixels.  Then it asks for the next room with
# a transition kind and step count: no transition is shown, the kind reads 0
# and the next room's first frame, drawn as the room starts, holds only that
# room.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  rm -rf "$work/home"
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "surface 0 20 20" "tiles 1 0" "window 200 150" "colours 255 255 8421504" "caption drawing" \
    "getpixel 255" "kind set 0" "next room after 3 steps, kind 0, steps 30" "next room drawn after 3 steps"
  saved="$work/home/.config/drawingtest"
  [ -f "$saved/screen.png" ] || { fail "$mode: no screen.png"; continue; }
  # The places each family drew at, and what must be there.
  checks=(
    "size|200 150|the screen's size"
    "10,10|255 0 0|rectangle"
    "30,10|0 255 0|rectangle with corner colours"
    "45,5|0 0 255|sprite"
    "75,15|0 0 255|sprite scaled by 2"
    "85,5|255 255 0|background"
    "165,5|0 0 255|the instance itself"
    "10,50|0 255 255|surface"
    "45,45|255 255 0|tile"
    "65,45|0 0 0|hidden tile layer"
    "90,50|0 0 255|textured primitive"
    "150,100|0 0 0|room colour"
  )
  queries=()
  for c in "${checks[@]}"; do queries+=("${c%%|*}"); done
  mapfile -t answers < <(png_query "$saved/screen.png" "${queries[@]}" white:100,2,30,14)
  for i in "${!checks[@]}"; do
    rest="${checks[$i]#*|}"
    [ "${answers[$i]:-}" = "${rest%%|*}" ] || fail "$mode: ${rest#*|} at ${queries[$i]} is '${answers[$i]:-}', not '${rest%%|*}'"
  done
  [ "${answers[${#checks[@]}]:-0}" -gt 5 ] || fail "$mode: no text"
  [ "$(png_query "$saved/surf.png" size 19,19 | paste -sd' ')" = "20 20 0 255 255" ] || fail "$mode: surf.png"
  [ "$(png_query "$saved/next.png" 10,10 100,75 white:100,2,30,14 | paste -sd' ')" = "0 0 255 0 0 255 0" ] ||
    fail "$mode: next.png is not the next room alone"
done

report
