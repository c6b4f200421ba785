#!/usr/bin/env bash
# Plays a game whose code asks about, adds, changes and deletes resources of
# every kind the game has: scripts run by index with their arguments, paths,
# a timeline that deletes itself from its own moment, sounds added from the
# save area and from the bundle, assets by name, an object that deletes
# itself from its own step event, and an instance added to a room's
# definition that the room has when the game goes there.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/src"
cp -r "$here"/game.json "$here"/scripts "$here"/events "$here"/timelines "$work/src/"
sox -n -r 22050 -b 16 -c 1 "$work/src/tone.wav" synth 0.1 sine 440 || fail "sox"
mkdir -p "$work/home/.config/resourcetest"
cp "$work/src/tone.wav" "$work/home/.config/resourcetest/saved.wav"
cp "$work/src/tone.wav" "$work/prog/assets/bundled.wav"
cp "$work/src/tone.wav" "$work/saved.wav"

export ALSOFT_DRIVERS=null
for mode in compiled text; do
  build_and_play "$mode" "$work/src/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  case "$out" in *FAIL*) fail "$mode: $(printf '%s\n' "$out" | grep FAIL | head -5)" ;; esac
  expect_lines "ok script args" "ok path length" "ok sound from bundle" "ok type sound" "ok object cycle" \
    "timeline deleted 0" "doomed step 0" "ok child parent cleared" "placed 10 20 1" "ok placed count" \
    "resources done"
  [ "$(printf '%s\n' "$out" | grep -c "doomed step")" -eq 1 ] || fail "$mode: the deleted object's event ran again"
done

report
