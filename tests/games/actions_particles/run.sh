#!/usr/bin/env bash
# Plays a game of the particle actions: one system with the particle types
# and emitters the actions name by ids 0..15 (ids outside are ignored), a
# burst before the emitter is made, the same type under the same id, an
# emitter destroyed and made again, secondary particles at death, a stream,
# clearing, destroying the system and making a new one on the next action,
# and two effects.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "system 1 particles 0" "The particle emitter must first be created." "burst before the emitter 0" \
    "burst 10" "outside ids 10 types 0" "types 110" \
    "The particle emitter must first be created." "after the emitter was made again 15" \
    "with the short-lived ones 19" \
    "step 1 particles 19" "step 2 particles 25" "step 3 particles 27" \
    "cleared 1 0" "destroyed 0" "made again 1 0" "new emitter 3"
  [ "$(printf '%s\n' "$out" | grep -c '^The particle emitter must first be created.$')" -eq 2 ] ||
    fail "$mode: the emitter message is not on its own line twice"
done

report
