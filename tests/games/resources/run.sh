#!/usr/bin/env bash
# Plays a game whose code asks about, adds, changes and deletes resources of
# every kind the game has: scripts run by index with their arguments, paths,
# a timeline that deletes itself from its own moment, sounds added from the
# save area and from the bundle, assets by name, an object that deletes
# itself from its own step event, and instances added to a room's
# definition, to a copy of it and to a room made at run time, which each
# room has when the game goes there.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/src"
cp -r "$here"/game.json "$here"/scripts "$here"/events "$here"/timelines "$work/src/"
sox -n -r 22050 -b 16 -c 1 "$work/src/tone.wav" synth 0.1 sine 440 || fail "sox"
mkdir -p "$work/home/.config/resourcetest"
cp "$work/src/tone.wav" "$work/home/.config/resourcetest/saved.wav"
cp "$work/src/tone.wav" "$work/prog/assets/bundled.wav"
cp "$work/src/tone.wav" "$work/saved.wav"
# Pictures: a two-frame strip and a wide background in the game file, a
# picture in the save area, a two-frame one in the bundle, and a file that
# is no picture.
ppmmake red 16 8 | pnmtopng > "$work/src/pair.png"
ppmmake blue 12 4 | pnmtopng > "$work/src/wide.png"
ppmmake green 6 6 | pnmtopng > "$work/home/.config/resourcetest/saved.png"
ppmmake yellow 8 5 | pnmtopng > "$work/prog/assets/bundled.png"
echo "not a picture" > "$work/prog/assets/notpng.png"

# WIDTHxHEIGHT of a PNG file, from its header.
png_size() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"
}
saves="$work/home/.config/resourcetest"

export ALSOFT_DRIVERS=null
for mode in compiled text; do
  build_and_play "$mode" "$work/src/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  case "$out" in *FAIL*) fail "$mode: $(printf '%s\n' "$out" | grep FAIL | head -5)" ;; esac
  expect_lines "ok script args" "ok path length" "ok sound from bundle" "ok type sound" "ok object cycle" \
    "timeline deleted 0" "doomed step 0" "ok child parent cleared" "placed 10 20 1" "ok placed count" \
    "ok added room count" "ok added room width" "ok copied room count" "ok copied room placed x" "resources done"
  [ "$(printf '%s\n' "$out" | grep -c "doomed step")" -eq 1 ] || fail "$mode: the deleted object's event ran again"
  expect_lines "ok sprite from save area" "ok failed adds leave no slot" \
    "sprite_save() failed - no bitmap data available" "background_save() failed - no bitmap data available" \
    "images done"
  for want in frame1.png:8x8 strip.png:8x5 colour.png:64x32 bgcopy.png:12x4; do
    file="${want%%:*}"
    [ "$(png_size "$saves/$file")" = "${want#*:}" ] || fail "$mode: $file is $(png_size "$saves/$file"), want ${want#*:}"
  done
  for absent in "$saves/fromgame.png" "$saves/bgfromgame.png" "$work/home/.config/escape.png"; do
    [ ! -e "$absent" ] || fail "$mode: $absent was written"
  done
  rm -f "$saves"/*.png.tmp "$saves/frame1.png" "$saves/strip.png" "$saves/colour.png" "$saves/bgcopy.png"
done

report
