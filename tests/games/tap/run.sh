#!/usr/bin/env bash
# Taps a key and clicks the mouse in the game's window through the X server
# (xdotool), each press followed at once by its release: the game must see
# the press events as well as the release events.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

if ! command -v xdotool >/dev/null || [ -z "${DISPLAY:-}" ]; then
  echo "no X display or no xdotool: skipped"
  exit 0
fi
"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
# The game ends by itself after both releases, or after 100 seconds (of
# frames) when the keys never came.
start_game || fail "the main loop was not entered"
window="$(find_window '^Tap Test$')"
if [ -n "$window" ]; then
  xdotool key --window "$window" --delay 0 a
  xdotool mousemove --window "$window" 20 20 click --window "$window" 1
else
  fail "no window named Tap Test"
fi
end_game
[ "$status" -eq 0 ] || fail "exit status $status"
for line in "pressed A" "released A" "pressed left" "released left"; do
  case "$out" in *"$line"*) ;; *) fail "the game did not see: $line" ;; esac
done
report
