#!/usr/bin/env bash
# Plays a game that loads an image that is not a PNG, as a sprite and as a
# background, and creates particles in a system that does not exist, with a
# line of its own after each: the engine's messages and the game's lines
# each stand on a line of their own.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

printf 'this is plain text, not an image\n' > "$work/prog/assets/notapng.png"
for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  # The lines from the first game line on, exactly as printed.
  got="$(printf '%s\n' "$out" | sed -n '/^game line 1$/,$p')"
  want="game line 1
Not a PNG
ReadPNG :: a PNG error occured
game line 2 -1
Not a PNG
ReadPNG :: a PNG error occured
game line 3 0
part_particles_create :: particle system does not exist!
game line 4"
  [ "$(printf '%s\n' "$got" | head -n 9)" = "$want" ] || fail "$mode: the lines are not each on their own:
$got"
done
report
