#!/usr/bin/env bash
# Plays a with-loop over four instances whose first visited instance
# destroys one of the others and deactivates another.  The tree interpreter
# ("-oldexec", the game stored as text) visits the object's instances in the
# order they joined and skips the two taken out before their turn; the
# virtual machine (compiled and as text) visits every instance it collected
# when the loop began, more than two of them from the last to the first.
# An instance that changes into another object within the step is counted
# as that object's at once, but only the virtual machine's with-loop over
# that object visits it before the end of the step.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text oldexec; do
  play_in_mode "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  if [ "$mode" = oldexec ]; then
    expected="visit 100002
destroyed 100004
visit 100005
balls left 2
goals 1"
  else
    expected="visit 100005
destroyed 100004
visit 100004
visit 100003
visit 100002
balls left 2
goal 100005
goals 1"
  fi
  seen="$(printf '%s\n' "$out" | grep -E '^(visit|destroyed|balls left|goals?) ')"
  [ "$seen" = "$expected" ] || fail "$mode: the loop ran as
$seen"
done

report
