#!/usr/bin/env bash
# Plays a room that places three instances of one depth and one deeper
# instance between them, with the creation code run before and after the
# create event (the game option), compiled and as text.  Creation walks the
# room's instances from the greatest depth back, so among equal depths the
# instance placed last is created first; the room-start events then walk
# from the smallest depth, equal depths in the order they were placed.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"


cp -r "$here/code" "$work/code"
for first in false true; do
  sed "s/\"create_event_first\": false/\"create_event_first\": $first/" "$here/game.json" >"$work/game.json"
  for kind in compiled text; do
    mode="$kind, create event first $first"
    build_and_play "$kind" "$work/game.json" || continue
    [ "$status" -eq 0 ] || fail "$mode: exit status $status"
    if [ "$first" = true ]; then
      expect_lines "create 100003" "create 100004" "code 100004" "create 100002" "code 100002" \
        "create 100001" "code 100001"
    else
      expect_lines "create 100003" "code 100004" "create 100004" "code 100002" "create 100002" \
        "code 100001" "create 100001"
    fi
    expect_lines "room start 100001" "room start 100002" "room start 100004" "room start 100003"
  done
done

report
