#!/usr/bin/env bash
# Plays a grey game with -debug and works the debug overlay with the mouse
# (xdotool): the frame-rate line shows from the start; the hidden sequence
# of taps on the window's 10 x 10 grid opens the panel, and its close box
# closes it and leaves the line; opened again, a second sequence offers the
# frame-rate switch, whose tap hides the line, which stays hidden when the
# panel is closed.  After each stage the game
# saves the screen as its last frame left it, and the test reads the pixels.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

if ! command -v xdotool >/dev/null || [ -z "${DISPLAY:-}" ]; then
  echo "no X display or no xdotool: skipped"
  exit 0
fi
# A server of its own: the taps go to the pointer's place, which no other
# test's window may cover.
own_x_server
"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
start_game -debug || fail "the main loop was not entered"
window="$(find_window '^Overlay Test$')"
[ -n "$window" ] || fail "no window named Overlay Test"
saved="$work/home/.config/overlaytest"
shots=0

# Taps at window pixels, each once the game has seen the one before.
taps=0
tap() {
  while [ $# -ge 2 ]; do
    taps=$((taps + 1))
    xdotool mousemove --window "$window" "$1" "$2" click --window "$window" 1
    wait_for_line "tap $taps"
    shift 2
  done
}
# Waits until the game has written the line.
wait_for_line() {
  wait_for_output -x "$1" || fail "the game did not write: $1"
}
# Taps the cells "column,row" of the grid over the 200 x 150 window.
tap_cells() {
  local cell
  for cell in "$@"; do tap $((${cell%,*} * 20 + 10)) $((${cell#*,} * 15 + 7)); done
}
# Checks a shot: "panel" or "no panel"; "line", "no line", or "-" where the
# panel covers the line.
expect_shot() {
  local what="$1" panel="$2" line="$3"
  # The game saves the screen; the grey level in the panel's area and below
  # it, and the white pixels where the frame-rate line is written.
  shots=$((shots + 1))
  xdotool key --window "$window" s
  wait_for_line "saved $shots"
  read -r r _ _ r2 _ _ white <<<"$(png_query "$saved/shot$shots.png" 100,50 100,130 white:0,0,60,9 2>/dev/null | paste -sd' ')"
  [ "${r2:-}" = 128 ] || fail "$what: below the panel is ${r2:-nothing}, not the room's grey"
  if [ "$panel" = panel ]; then
    [ "${r:-128}" -lt 64 ] || fail "$what: no panel (${r:-nothing})"
  else
    [ "${r:-}" = 128 ] || fail "$what: a panel (${r:-nothing})"
  fi
  if [ "$line" = line ]; then
    [ "${white:-0}" -gt 10 ] || fail "$what: no frame-rate line"
  elif [ "$line" = "no line" ]; then
    [ "${white:-1}" -eq 0 ] || fail "$what: a frame-rate line"
  fi
}

if [ -n "$window" ]; then
  wait_for_line drawn
  switch_on=(0,0 9,0 9,9 0,9 0,0 4,4 9,9)
  expect_shot "at the start" "no panel" line
  tap_cells "${switch_on[@]}"
  expect_shot "after the switch-on taps" panel -
  tap 150 88
  expect_shot "after the close box" "no panel" line
  tap_cells "${switch_on[@]}"
  tap_cells 0,3 0,5 0,7 0,9 0,7 0,5 9,0 9,0
  tap 40 18
  tap 150 88
  expect_shot "after the frame-rate switch and the close box" "no panel" "no line"
  xdotool key --window "$window" q
fi
end_game
[ "$status" -eq 0 ] || fail "exit status $status"
report
