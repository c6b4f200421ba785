#!/usr/bin/env bash
# Plays the example game (examples/hello) as a player would, for a few
# seconds on an X server of its own, with its sound mixed by OpenAL Soft's
# wave-file backend: F2 saves a screenshot, a word is typed into the window,
# a click sets off a firework, F2 saves a second screenshot, Escape ends it.
# Checks what it tells on the console, the HUD's text in the screenshots
# (the title along the top in both; the typed word only in the second), and
# that its music and sounds were mixed, the music without a gap.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

if ! command -v xdotool >/dev/null; then
  echo "no xdotool: skipped"
  exit 0
fi
own_x_server
"$pack" "$here/../../../examples/hello/game.json" "$work/prog/assets/game.unx" || { fail "brickpack"; report; }
[ -f "$work/prog/assets/mus_garden.ogg" ] || fail "the music file was not placed"
printf '[general]\nsample-type=int16\nfrequency=44100\nchannels=stereo\n[wave]\nfile=%s\n' \
  "$work/mixed.wav" > "$work/alsoft.conf"
export ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf"

# Waits until the console shows the line given.
wait_for() {
  wait_for_output -F "$1" || fail "no line: $1"
}

shots="$work/home/.config/hello"
if start_game; then
  window="$(find_window '^Hello$')"
  if [ -n "$window" ]; then
    # First a key that types nothing: F2, sent once the game has seen it, is
    # seen in a later step, so the screenshot holds a frame already drawn.
    xdotool key --window "$window" Left 2>/dev/null
    wait_for "key 37 pressed"
    xdotool key --window "$window" F2 2>/dev/null
    wait_for "Saved the screen to screenshot_1.png."
    # (No key twice in a row: xdotool's release and next press of one key
    # arrive together, as the X server's auto-repeat does.)
    xdotool type --window "$window" --delay 80 'Brickwork' 2>/dev/null
    xdotool mousemove --window "$window" 320 100 click 1 2>/dev/null
    # The step that saw the click drew the typed word.
    wait_for "click at 320,100"
    xdotool key --window "$window" F2 2>/dev/null
    wait_for "Saved the screen to screenshot_2.png."
    # Five seconds of frames (the game's clock line), all with sound.
    wait_for " seconds: "
    xdotool key --window "$window" Escape 2>/dev/null
  else
    fail "no window named Hello"
  fi
  end_game
  [ "$status" -eq 0 ] || fail "exit status $status"
else
  end_game KILL
  fail "the main loop was not entered"
fi

expect_lines "Now in the first room; stars here: 3" "Entering main loop." "Saved the screen to screenshot_1.png." \
  "typed so far: Brickwork" "click at 320,100" \
  "Saved the screen to screenshot_2.png." "Goodbye after "
case "$out" in *"AL Error"* | *"ALUT Error"* | *"Could not open"* | *"ERROR"*) fail "errors in the output" ;; esac

# The HUD's text is white (each line over a dark shadow): the title
# "Room 1 of 5: the first room" at the top left, and "Typed: " with the
# typed text at the bottom left, the word from x = 66 on.
for n in 1 2; do
  [ -f "$shots/screenshot_$n.png" ] || { fail "screenshot $n was not saved"; continue; }
  set -- $(png_query "$shots/screenshot_$n.png" size white:8,4,240,18 white:66,458,200,20)
  echo "screenshot $n: $1 x $2, white pixels: title ${3:-}, typed text ${4:-}"
  [ "$1 $2" = "640 480" ] || { fail "screenshot $n is $1 x $2"; continue; }
  [ "$3" -ge 150 ] || fail "screenshot $n: no title on the HUD ($3 white pixels)"
  eval "typed$n=$4"
done
if [ -n "${typed1:-}" ] && [ -n "${typed2:-}" ]; then
  [ "$typed2" -ge $((typed1 + 100)) ] || fail "the typed word is not on the HUD ($typed1, then $typed2 white pixels)"
fi

# The mixed sound: from the first sound on, no silence longer than 0.3 s
# (the music loops under everything), nothing clipped for long, and at
# least two seconds of it.
python3 - "$work/mixed.wav" <<'PY' || fail "the mixed sound"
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
if not channels or not rate:
    sys.exit('no sound data')
samples = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
step = rate // 20 * channels  # windows of 50 ms, both channels
peaks = [max(map(abs, samples[i:i + step])) for i in range(0, len(samples) - step + 1, step)]
loud = [i for i, p in enumerate(peaks) if p >= 200]
if not loud:
    sys.exit('silence only')
heard = peaks[loud[0]:loud[-1] + 1]
gap = run = 0
for p in heard:
    run = run + 1 if p < 200 else 0
    gap = max(gap, run)
clipped = sum(p >= 32767 for p in heard)
print('sound: %.1f s heard, longest gap %d ms, %d windows clipped, loudest %d' %
      (len(heard) / 20, gap * 50, clipped, max(heard)))
if len(heard) < 40:
    sys.exit('less than two seconds of sound')
if gap > 6:
    sys.exit('a gap in the music')
if clipped > len(heard) // 10:
    sys.exit('clipped')
PY
report
