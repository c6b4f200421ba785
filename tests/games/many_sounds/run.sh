#!/usr/bin/env bash
# Builds a game of 300 short sounds, 299 silent and the last a 440 Hz tone,
# that plays every one of them at once (looped), on OpenAL Soft's wave-file
# backend: each sound gets its sources, and the last one is heard in what
# was mixed.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/src"
cp "$here/step.txt" "$work/src/"
echo 'steps = 0;' > "$work/src/create.txt"
sox -n -r 22050 -b 16 -c 1 "$work/src/quiet.wav" trim 0 0.05 || fail "sox (quiet)"
sox -n -r 22050 -b 16 -c 1 "$work/src/tone.wav" synth 0.6 sine 440 vol 0.5 || fail "sox (tone)"
python3 - "$work/src/game.json" <<'PY'
import json, sys
sounds = [{"name": "snd_%03d" % i, "file": "quiet.wav"} for i in range(299)]
sounds.append({"name": "snd_299", "file": "tone.wav"})
game = {
    "name": "manysounds",
    "window": {"width": 160, "height": 120},
    "sounds": sounds,
    "objects": [{"name": "obj_player", "events": [
        {"type": "create", "file": "create.txt"},
        {"type": "step", "file": "step.txt"}]}],
    "rooms": [{"name": "room_start", "speed": 30, "instances": [{"object": "obj_player"}]}],
}
json.dump(game, open(sys.argv[1], "w"))
PY

printf '[general]\nsample-type=int16\nfrequency=44100\nchannels=stereo\n[wave]\nfile=%s\n' \
  "$work/mixed.wav" > "$work/alsoft.conf"
for mode in compiled text; do
  rm -f "$work/mixed.wav"
  ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" build_and_play "$mode" "$work/src/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "playing 300 of 300" "last still playing 1"
  case "$out" in *"AL Error"* | *"ALUT Error"*) fail "$mode: errors in the output" ;; esac
  # The left channel holds the 440 Hz tone, for 0.3 s at least.
  python3 - "$work/mixed.wav" <<'PY' || fail "$mode: the last sound was not heard"
import struct, sys
data = open(sys.argv[1], 'rb').read()
at, channels, rate, pcm = 12, 0, 0, b''
while at + 8 <= len(data):
    tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    if tag == b'fmt ':
        channels, rate = struct.unpack('<HI', data[at + 10:at + 16])
    elif tag == b'data':
        pcm = data[at + 8:at + 8 + size]
    at += 8 + size + (size & 1)
left = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])[0::max(channels, 1)]
step = rate // 20
# Windows of 50 ms that hold the tone: loud, with 440 Hz rising crossings
# (counted with hysteresis, so that noise near zero does not count).
tone = 0
for start in range(0, len(left) - step + 1, step):
    window = left[start:start + step]
    peak = max(abs(v) for v in window)
    if peak < 4000:
        continue
    state, rising = 0, 0
    for v in window:
        if state <= 0 and v > peak * 0.3:
            rising, state = rising + 1, 1
        elif state >= 0 and v < -peak * 0.3:
            state = -1
    if 400 <= rising * rate / step <= 480:
        tone += 1
print('windows of the tone: %d' % tone)
sys.exit(0 if tone >= 6 else 1)
PY
done
report
