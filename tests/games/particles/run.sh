#!/usr/bin/env bash
# Plays a game with two particle systems of its own, one behind a red
# sprite instance (depth 10) and one in front of it (depth -10), and two
# built-in effects, on an X server of its own; reads the window's pixels
# back where the squares and the instance overlap, then presses space for
# the next room, where the effect systems are empty and are used again.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

own_x_server

mode=particles
"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
start_game || fail "the game did not start"
wait_for_output -x shown || fail "the game did not write: shown"
window="$(find_window "Particles Test")"
if [ -z "$window" ]; then
  fail "the game window did not appear"
else
  xwd -id "$window" -silent | xwdtopnm > "$work/shot.ppm" 2>/dev/null
  # The pixel at (x, y) of the window as "r g b".
  pixel() { pamcut -left "$1" -top "$2" -width 1 -height 1 "$work/shot.ppm" | pnmtoplainpnm | tail -n +4 | xargs; }
  check() {
    local got
    got="$(pixel "$1" "$2")"
    [ "$got" = "$3" ] || fail "pixel $1,$2 is $got, not $3 ($4)"
  }
  check 100 120 "0 255 0" "the square behind"
  check 115 120 "255 0 0" "the instance over the square behind"
  check 130 120 "0 0 255" "the square in front over the instance"
  check 170 120 "0 0 255" "the square in front"
  check 10 230 "0 0 0" "the room's colour"
  [ -n "${PARTICLES_SHOT:-}" ] && pnmtopng "$work/shot.ppm" > "$PARTICLES_SHOT"
  xdotool key --window "$window" space 2>/dev/null
fi
end_game
[ "$status" -eq 0 ] || fail "exit status $status"
expect_lines "systems 0 1 with 1 and 1" "ready 150 1" "after 0 0 1 1" "effect again 1 of 0"

report
