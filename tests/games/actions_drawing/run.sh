#!/usr/bin/env bash
# Plays a game whose draw event is an action list of the drawing actions
# (shapes, gradients, a line and an arrow, health bars, sprites, life
# images, a background, the score, a value and text), some relative to the
# instance, and whose step saves the screen with the snapshot action; the
# test reads back known pixels.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  rm -rf "$work/home"
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "Trying to draw a non-existing sprite." "Trying to draw a non-existing background." \
    "Trying to save screen to empty image file name."
  shot="$work/home/.config/actionsdrawing/shot.png"
  [ -f "$shot" ] || { fail "$mode: no shot.png"; continue; }
  checks=(
    "size|200 150|the screen's size"
    "10,10|255 0 0|filled rectangle"
    "25,10|0 0 0|inside the outlined rectangle"
    "45,45|0 255 0|rectangle relative to the instance at 40,40"
    "15,70|255 255 0|filled ellipse"
    "6,61|0 0 0|outside the ellipse"
    "185,125|0 0 0|no back behind the first health bar"
    "190,140|255 255 255|white back of the second health bar"
    "150,140|255 0 0|second health bar, one colour"
    "155,10|0 0 255|sprite"
    "85,45|0 0 255|sprite relative to the instance"
    "25,105|0 0 255|third life image"
    "36,105|0 0 0|after the life images"
    "175,10|255 255 0|background"
    "185,10|0 0 0|beside the background"
  )
  queries=()
  for c in "${checks[@]}"; do queries+=("${c%%|*}"); done
  mapfile -t answers < <(png_query "$shot" "${queries[@]}" 61,10 99,10 115,6 115,44 120,125 40,70 \
    white:130,60,40,16 white:60,100,60,16 white:5,125,30,16 white:40,120,70,30 \
    19,10 20,10 30,89 30,90)
  for i in "${!checks[@]}"; do
    rest="${checks[$i]#*|}"
    [ "${answers[$i]:-}" = "${rest%%|*}" ] || fail "$mode: ${rest#*|} at ${queries[$i]} is '${answers[$i]:-}', not '${rest%%|*}'"
  done
  n=${#checks[@]}
  # Gradients: red at one end, blue at the other (within a few steps).
  red_blue() { read -r r g b <<< "$1"; [ "$r" -gt 200 ] && [ "$b" -lt 60 ]; }
  blue_red() { read -r r g b <<< "$1"; [ "$b" -gt 200 ] && [ "$r" -lt 60 ]; }
  red_blue "${answers[$n]}" && blue_red "${answers[$((n + 1))]}" || fail "$mode: horizontal gradient ${answers[$n]} / ${answers[$((n + 1))]}"
  red_blue "${answers[$((n + 2))]}" && blue_red "${answers[$((n + 3))]}" || fail "$mode: vertical gradient"
  # The first bar at health 75: halfway between yellow and green.
  read -r r g b <<< "${answers[$((n + 4))]}"
  [ "$r" -ge 120 ] && [ "$r" -le 135 ] && [ "$g" -eq 255 ] && [ "$b" -eq 0 ] || fail "$mode: health bar colour $r $g $b"
  read -r r g b <<< "${answers[$((n + 5))]}"
  [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ] || fail "$mode: the ellipse gradient's white centre"
  for k in 6 7 8 9; do
    [ "${answers[$((n + k))]:-0}" -gt 5 ] || fail "$mode: text $k drew nothing"
  done
  # One-pixel outlines and lines may fall on either side of their edge.
  [ "${answers[$((n + 10))]}" = "255 0 0" ] || [ "${answers[$((n + 11))]}" = "255 0 0" ] || fail "$mode: outline"
  [ "${answers[$((n + 12))]}" = "0 255 255" ] || [ "${answers[$((n + 13))]}" = "0 255 255" ] || fail "$mode: line"
done

report
