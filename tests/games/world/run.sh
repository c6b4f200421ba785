#!/usr/bin/env bash
# Plays a game whose controller checks the game world step by step: order of
# arrival, an event inherited from a parent and found against the other
# object's parent, the special setters of alarm, image_single and
# timeline_running, depth and object changes that wait for the end of the
# phase, deactivation and activation, destruction inside with-loops over the
# same object, and the nesting limit of events.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"


# Each line must appear exactly once.
expect_once() {
  for line in "$@"; do
    count=$(printf '%s\n' "$out" | grep -cxF "$line")
    [ "$count" -eq 1 ] || fail "$mode: \"$line\" appears $count times"
  done
}

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  expect_once "create 100002 as 2" "create 100003 as 2"
  expect_lines "Entering main loop." \
    "order: 100001 100002 100003 100004 " \
    "hit from 2 defined in 1" \
    "alarm0: 7" \
    "single: 3 0 3" \
    "resume: 1 -1" \
    "running: 0" \
    "first now: 100001" \
    "changed: 4 walls 2 bases 2" \
    "first later: 100003" \
    "after flush: walls 2 bases 1" \
    "deactivated: 0 2" \
    "inactive: 2" \
    "create 100005 as 2" \
    "create 100006 as 2" \
    "active again: 6" \
    "bases left: 0" \
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting" \
    "levels: 31"
  expect_once "destroy 100003" "destroy 100005" "destroy 100006"
  case "$out" in *"destroy 100002"* | *"destroy 100004"*) fail "$mode: a changed or wall instance was destroyed" ;; esac
done

report
