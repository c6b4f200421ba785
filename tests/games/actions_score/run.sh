#!/usr/bin/env bash
# Plays a game made of action lists that keeps the score, lives and health,
# absolute and relative (a relative score adds the value rounded): running
# out of lives or health raises its other event for every instance, once,
# only when the value was above 0 before; the caption action sets a show
# flag only for exactly 1 and keeps its string captions.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "score 7" "score -3" "lives 3, now 0" "no more lives for watcher" "no more lives for watcher" \
    "lives 0 again" "lives 1, relative -1" "no more lives for watcher" "no more lives for watcher" \
    "lives below 1: 0" "health 5, relative -10" "no more health for watcher" "no more health for watcher" \
    "health -5, now -2" "health 0.75" \
    "caption 100 [Points: ][Lives: ][]" "caption 011 [][][Health: ]"
  # Once per instance each time, and nothing for a value that was not above 0.
  between() { printf '%s\n' "$out" | sed -n "/^$1/,/^$2/p" | grep -c "$3"; }
  [ "$(between 'lives 3, now 0' 'lives 0 again' 'no more lives')" -eq 2 ] || fail "$mode: lives to 0"
  [ "$(between 'lives 0 again' 'lives 1, relative' 'no more lives')" -eq 0 ] || fail "$mode: lives 0 to 0"
  [ "$(between 'health -5' 'caption 100' 'no more health')" -eq 0 ] || fail "$mode: health -5 to -2"
done

report
