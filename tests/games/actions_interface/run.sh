#!/usr/bin/env bash
# Plays a game of the sound, resource and window actions, once on the sound
# table (compiled) and once on the audio engine (as text): a sound played,
# tested and stopped, one that does not exist; a sprite, a background and a
# sound replaced from files in the bundle, keeping their settings, after the
# failures for a missing resource and a missing file; full screen switched
# and set; the cursor; a web page that this platform cannot open; the video,
# information and CD actions; a pause that shows the room first.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/src"
cp -r "$here"/legacy.json "$here"/engine.json "$here"/code "$here"/images "$work/src/"
sox -n -r 22050 -b 16 -c 1 "$work/src/tone.wav" synth 2 sine 440 vol 0.5 || fail "sox"
cp "$here/images/wide.png" "$work/src/tone.wav" "$work/prog/assets/"

for mode in compiled text; do
  description="$work/src/legacy.json"
  [ "$mode" = text ] && description="$work/src/engine.json"
  build_and_play "$mode" "$description" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "playing 1" "stopped 0" "missing 0" \
    "Trying to replace non-existing resource." "File does not exist." \
    "sprite 12x12 frames 2 origin 3,2" "background 24" \
    "fullscreen 10110" "cursor 1 -1 -1 0" "Failed to open the webpage." "video 0 info 0" "cd 100000" \
    "slept" "still playing 1"
  if [ "$mode" = compiled ]; then
    expect_lines "Trying to play non-existing sound." "Trying to stop non-existing sound." "Trying to replace non-existing resource." \
      "File does not exist." "File does not exist." "sound kind 0"
  else
    case "$out" in *"non-existing sound"*) fail "$mode: the audio engine reported a missing sound" ;; esac
  fi
  case "$out" in *"Video file not found"*) fail "$mode: the video failed" ;; esac
done

report
