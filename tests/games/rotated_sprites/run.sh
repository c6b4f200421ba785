#!/usr/bin/env bash
# Plays a game that draws a sprite with a transparent border, an opaque half
# and a half-transparent half, rotated: from game code at 90 degrees, by an
# instance with image_angle 45 drawing itself, and at 30 degrees under the
# alpha test.  The saved screen must show the opaque half, the other half
# blended over the room's grey, the transparent border and the corners of
# the turned quads leaving the room's grey, and nothing of the
# half-transparent half where the alpha test is on.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# Whether "R G B" lies within 2 of each of the wanted values.
near() {
  local got=($1) want=($2) i
  [ "${#got[@]}" -eq 3 ] || return 1
  for i in 0 1 2; do
    local d=$((got[i] - want[i]))
    [ "${d#-}" -le 2 ] || return 1
  done
}

for mode in compiled text; do
  rm -rf "$work/home"
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "saved"
  saved="$work/home/.config/rotatedtest/screen.png"
  [ -f "$saved" ] || { fail "$mode: no screen.png"; continue; }
  # Blue at alpha 128 over grey 128 gives about (64, 64, 192).
  checks=(
    "20,34|255 0 0|opaque half at 90 degrees"
    "20,25|64 64 192|half-transparent half at 90 degrees"
    "20,39|128 128 128|transparent border at 90 degrees"
    "11,30|128 128 128|transparent border at 90 degrees, side"
    "67,32|255 0 0|opaque half of the instance at 45 degrees"
    "72,27|64 64 192|half-transparent half of the instance"
    "57,30|128 128 128|transparent corner of the instance's quad"
    "116,31|255 0 0|opaque half under the alpha test"
    "123,27|128 128 128|half-transparent half dropped by the alpha test"
    "150,50|128 128 128|room colour"
  )
  queries=()
  for c in "${checks[@]}"; do queries+=("${c%%|*}"); done
  mapfile -t answers < <(png_query "$saved" "${queries[@]}")
  for i in "${!checks[@]}"; do
    rest="${checks[$i]#*|}"
    near "${answers[$i]:-}" "${rest%%|*}" || fail "$mode: ${rest#*|} at ${queries[$i]} is '${answers[$i]:-}', not '${rest%%|*}'"
  done
  # Where the alpha test dropped pixels the grey is exact, not blended.
  [ "${answers[8]:-}" = "128 128 128" ] || fail "$mode: the alpha test let a blended pixel through"
done

report
