#!/usr/bin/env bash
# A game with a font rasterised from a TrueType file and a font cut from a
# glyph sheet: the program loads both from the FONT chunk (their glyph
# images on the texture pages) and the fonts' names are constants in its
# code, compiled by the builder or, as text, by the program.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# The glyph sheet: 8 x 6 pixels, white, the left half opaque.
mkdir -p "$work/src/code"
cp "$here/game.json" "$work/src/"
cp "$here/code/report.txt" "$work/src/code/"
python3 - "$work/src/blocks.png" <<'PY' || fail "the glyph sheet"
import struct, sys, zlib
w, h = 8, 6
rows = b"".join(b"\0" + b"".join(b"\xff\xff\xff" + (b"\xff" if x < 4 else b"\0") for x in range(w)) for _ in range(h))
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY

for mode in compiled text; do
  build_and_play "$mode" "$work/src/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "Process Chunk: FONT" "Process Chunk: TPAG" "Process Chunk: TXTR" "fonts 0 1"
  case "$out" in *"Bad game data"*) fail "$mode: the game file was refused" ;; esac
done

report
