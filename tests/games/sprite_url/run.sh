#!/usr/bin/env bash
# Plays a game that adds sprites from web addresses of a local HTTP server
# (started here on a free port of 127.0.0.1 and stopped by its process id):
# a picture, a file that is no picture and an empty answer.  Each sprite_add
# answers its index at once; the image-loaded event (other event 60) comes
# later with its map, the picture's sprite filled.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/served"
ppmmake red 16 8 | pnmtopng > "$work/served/pair.png"
echo "no picture here" > "$work/served/garbage.png"
start_http_server "$work/served" || { echo "FAIL: the local server did not start"; exit 1; }

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "added 0 1 2 frames 0" "Entering main loop."
  # The requests run one at a time, in order.
  expect_lines "loaded picture status 0 frames 2 width 8 from /files/pair.png" \
    "loaded garbage status 0 frames 0 width 1 from /files/garbage.png" \
    "loaded nothing status -1 frames 0 width 1 from /empty"
  case "$out" in *"no answer"*) fail "$mode: no answer came" ;; esac
done

report
