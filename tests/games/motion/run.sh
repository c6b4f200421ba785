#!/usr/bin/env bash
# Plays a game whose instances move by themselves: friction slows one ball
# to a stop, gravity pulls another, one instance goes round a closed path
# from the PATH chunk and stops at its end, and one follows the route that
# a motion-planning grid found round a wall.  Each reports its positions on
# the console; one more runs a smooth path to its end.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "route found: 1" "no route: 0" "Entering main loop." "router starts at 10,10" \
    "path end 100006 at 100,100 index -1" "ball 109 speed 2.50" "faller 56 vspeed 3" "walker 100,50 at 0.38" \
    "path end 100004 at 0,0 index -1" "router 50,90" \
    "path end 100005 at 90,10 index -1" "ball stopped at 114 speed 0"
done

report
