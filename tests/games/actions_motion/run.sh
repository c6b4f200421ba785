#!/usr/bin/env bash
# Plays a game of the motion, path, instance, sprite, alarm and timeline
# actions, each absolute and relative: the keypad directions of action_move
# with its speed, motion values, points, snapping, wrapping, contact,
# bouncing against solid or all instances, a linear step, a path, instances
# made (with speed and direction before their create event), changed and
# destroyed, the sprite settings, alarms and timeline settings.  Then a
# timeline of action lists sets an alarm and pauses itself; the alarm's
# event ends the game.
# Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "keypad 225/4 270/4 315/4 180/4 0/0 0/4 135/4 90/4 45/4 " "no key 180/2" \
    "Wrong argument to action_move()." "relative key 90/5" "one of two 1" \
    "motion 0,-3 5,36.87 5,-2 280,0.75,0.30 400" \
    "position 270/3 0/2 10,20 15,15 50,50 16,24" \
    "wrap 163 -5 2 -3,2" \
    "contact 32 4 -4 55 60" \
    "path 1 20,30 2 0.50 0.75 1 4 -1" \
    "made at 10,20 speed 0 direction 0" "made at 51,52 speed 0 direction 0" "made at 0,0 speed 4 direction 90" \
    "Creating instance for non-existing object: 99" "other made" "others 1" \
    "target destroyed at 120,60" "changed create" "changed into obj_changed" "target destroyed at 120,80" \
    "movers 0" \
    "sprite 1 2,2 1 2 1,0.50 0,2 -2,-2,45 -1,1 1,1 255,0.50" \
    "alarm 10 15 8" \
    "timeline 1 3 1 00 11 1 01 2 1.50 00 2" \
    "Entering main loop." "moment 0 at step 1" "moment 2 at step 3" "alarm 0 at step 4 timeline running 0 at 3"
  case "$out" in *"moment 3 must not run"*) fail "$mode: the paused timeline went on" ;; esac
  [ "$(printf '%s\n' "$out" | grep -c '^target destroyed')" -eq 2 ] || fail "$mode: a target was destroyed twice"
done

report
