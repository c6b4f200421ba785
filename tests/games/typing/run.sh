#!/usr/bin/env bash
# Types a name into the game's window through the X server (xdotool), with
# an arrow key and Shift among the keys: the game reads the characters
# typed, and the text it empties (and what io_clear empties) reads empty in
# the following steps until the player types again.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

if ! command -v xdotool >/dev/null; then
  echo "no xdotool: skipped"
  exit 0
fi
own_x_server
for mode in compiled text; do
  flag=""
  [ "$mode" = text ] && flag="--text"
  "$pack" $flag "$here/game.json" "$work/prog/assets/game.unx" || { fail "brickpack ($mode)"; continue; }
  start_game || fail "$mode: the main loop was not entered"
  window="$(find_window '^Typing Test$')"
  if [ -n "$window" ]; then
    xdotool key --window "$window" --delay 20 Left 2>/dev/null
    xdotool type --window "$window" --delay 20 'Jo!' 2>/dev/null
    wait_for_output '^ready for more' || fail "$mode: the game did not write: ready for more"
    xdotool type --window "$window" --delay 20 'x' 2>/dev/null
  else
    fail "$mode: no window named Typing Test"
  fi
  end_game
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "typed [Jo!] last [!] key 33" \
    "after clearing []" "after clearing []" "after clearing []" \
    "after io_clear [] [] 0 0" "after io_clear [] [] 0 0" "after io_clear [] [] 0 0" \
    "ready for more" "typed again [x]"
done
report
