#!/usr/bin/env bash
# Plays a game that keeps its settings in an INI file and writes a text
# file, a binary file and its state as JSON in the save area, then reads
# them back, and leaves an INI file open at the end (written all the same);
# played twice, the second run finds the first run's settings.  Compiled and
# as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

save="$work/home/.config/filestest"
printf 'shipped with the game' > "$work/prog/assets/levels.lvl"

for mode in compiled text; do
  rm -rf "$save"
  for run in 1 2; do
    build_and_play "$mode" "$here/game.json" || continue 2
    [ "$status" -eq 0 ] || fail "$mode run $run: exit status $status"
    expect_lines "visits: $run" "ini: Ada $run" "text: first line" "real: 42.50" "eof: 1" \
      "bin: 4 44" "json: level 3, 2 items, first sword, hp 12" "exists: 1 0 0" "shipped: levels.lvl" "Entering main loop."
  done
  [ "$(cat "$save/saves/notes.txt")" = "$(printf 'first line\n42.5 ')" ] || fail "$mode: notes.txt holds the wrong text"
  [ "$(od -An -tu1 "$save/data.bin" | tr -s ' ')" = " 7 8 44 10" ] || fail "$mode: data.bin holds the wrong bytes"
  printf '[game]\r\nvisits=2.000000\r\n[player]\r\nname=Ada\r\n' | cmp -s - "$save/settings.ini" || fail "$mode: settings.ini is not as written"
  printf '[progress]\r\nchapter=two\r\n' | cmp -s - "$save/left_open.ini" || fail "$mode: the INI file left open was not written at the end"
  [ -e "$work/escape.txt" ] && fail "$mode: a file was written outside the save area"
done

report
