#!/usr/bin/env bash
# Scripts that read argument_count, called directly and from each other: the
# virtual machine (compiled and as text) and the tree interpreter
# ("-oldexec") give every script the number of arguments of its own call.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text oldexec; do
  play_in_mode "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  seen="$(printf '%s\n' "$out" | grep -E '^(count|sum|nested|event) ')"
  expected="count 0 3
sum 10 0
nested 2,1,2
event 0"
  [ "$seen" = "$expected" ] || fail "$mode: the scripts saw
$seen"
done

report
