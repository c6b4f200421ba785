#!/usr/bin/env bash
# Plays a game that asks the player's name with get_string_async, on an X
# server of its own: the dialog window appears beside the game window, the
# keys typed into it (sent with xdotool) edit its text without reaching the
# game, Return does not close it, and a click on OK delivers the answer as
# asynchronous event 63.  The high-score table the game changed is written
# to hiscore.dat at the end and read back by the next start.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

own_x_server

"$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "brickpack"
# stdbuf puts its own library ahead of the program's: a sanitizer build's
# runtime would refuse to start behind it (other builds ignore this).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
(cd / && HOME="$work/home" timeout "$patience" stdbuf -o0 -e0 "$work/prog/brickloom" > "$work/out.txt" 2>&1) &
game=$!

# The dialog is the visible 480 x 240 window of the game's name.
dialog=""
find_dialog() {
  for w in $(xdotool search --onlyvisible --name "Dialog Test" 2>/dev/null); do
    case "$(xdotool getwindowgeometry "$w")" in *"Geometry: 480x240"*) dialog="$w" ;; esac
  done
  [ -n "$dialog" ]
}
wait_until find_dialog
if [ -z "$dialog" ]; then
  fail "the dialog window did not appear"
else
  xdotool key --window "$dialog" BackSpace BackSpace BackSpace
  xdotool type --window "$dialog" "12abc"
  xdotool key --window "$dialog" Return
  sleep 0.3
  xdotool mousemove --window "$dialog" 120 200 click 1
fi
wait "$game"
status=$?
out="$(cat "$work/out.txt")"
[ "$status" -eq 0 ] || fail "exit status $status"
expect_lines "HighScore.." "filename = $work/home/.config/dialogtest/hiscore.dat" "Finished reading highscore file = 00000000" \
  "best: <nobody> 0" "request 0" "Entering main loop." "answer 0 [12abc] 12 1"
case "$out" in *"return reached the game"*) fail "a key typed into the dialog reached the game" ;; esac

# 12abc (400) and Ann (300) above eight placeholders.
file="$work/home/.config/dialogtest/hiscore.dat"
size=$(stat -c %s "$file" 2>/dev/null || echo 0)
[ "$size" -eq 160 ] || fail "hiscore.dat holds $size bytes"
[ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = "48495343a0000000" ] || fail "hiscore.dat header"

out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "second start: exit status $status"
expect_lines "Alloc new name = 6" "name is = 12abc" "Alloc new name = 4" "name is = Ann" \
  "finished reading HighScores!!" "best: 12abc 400"

report
