#!/usr/bin/env bash
# Plays a game that asks the device and online built-ins what this platform
# answers (OS, configuration, language, hashes, Base64, gamepads, the
# achievement service, a refused URL, the constants) and shows a virtual
# key.  The key must be seen in the window as a white rectangle, an
# achievement cache left by an earlier run must survive the run unchanged,
# and with a German locale as the environment's the game's numbers keep
# their "." (when the locale can be compiled here).  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

if ! command -v xwd >/dev/null; then
  echo "no xwd: skipped"
  exit 0
fi
own_x_server
# The plain runs see no locale of the environment.
unset LANG LC_ALL LC_MESSAGES LC_NUMERIC LANGUAGE

# Counts the white pixels of a rectangle of the game's window (X Y W H) and
# of its whole area, from an xwd picture converted to PPM.
white_pixels() {
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        pos = data.index(b'\n', pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    parts.append(data[pos:end])
    pos = end
w, h, pixels = int(parts[1]), int(parts[2]), data[pos + 1:]
x0, y0, qw, qh = map(int, sys.argv[2:6])
def white(x, y):
    i = (y * w + x) * 3
    return pixels[i:i + 3] == b'\xff\xff\xff'
print(sum(white(x, y) for y in range(y0, y0 + qh) for x in range(x0, x0 + qw)),
      sum(white(x, y) for y in range(h) for x in range(w)))
PY
}

# Plays the game (start_game's options and environment), looks at the key in
# its window once the game has shown it for a few frames, then ends it with
# Q; false when it did not start.
play_and_look() {
  start_game || { fail "$mode: the main loop was not entered"; end_game KILL; return 1; }
  wait_for_output -x shown || fail "$mode: the game did not write: shown"
  window="$(find_window '^Device Test$')"
  if [ -z "$window" ]; then
    fail "$mode: no window named Device Test"
    end_game KILL
    return 0
  fi
  xwd -silent -id "$window" | xwdtopnm > "$work/shot.ppm" 2>/dev/null
  read -r inside total < <(white_pixels "$work/shot.ppm" 20 30 60 40)
  # The key covers 60 x 40 pixels and nothing else is white.
  [ "${inside:-0}" -eq 2400 ] && [ "${total:-0}" -eq 2400 ] ||
    fail "$mode: the virtual key is not drawn where it was added ($inside inside, $total in all)"
  xdotool key --window "$window" q
  end_game
}

saved="$work/home/.config/devicetest"
# Two posts: a score 1200 for "board" and an achievement for "medal".
cache="$work/cache.dat"
printf '\001\000\000\000board\000\260\004\000\000\002\000\000\000medal\000\001\000\000\000' > "$cache"
for mode in compiled text; do
  rm -rf "$work/home"
  mkdir -p "$saved"
  cp "$cache" "$saved/achievementcache.dat"
  flag=""
  [ "$mode" = text ] && flag="--text"
  "$pack" $flag "$here/game.json" "$work/prog/assets/game.unx" || { fail "$mode: brickpack"; continue; }
  play_and_look || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "os 6 -1 -1 6" "config TOBU_PAID" "version ok" "language C" "number 1.50 parsed 5" \
    "dpi 96 gui 160x120" "browser 160x120" \
    "md5 900150983cd24fb0d6963f7d28e17f72 sha1 a9993e364706816aba3e25717850c26c9cd0d89d" \
    "base64 Zm9vYmFy foobar" "md5_file 900150983cd24fb0d6963f7d28e17f72" "gamepads 4 0 0" "raw 0 paused 0" \
    "achievements 0 0" "url_open: only http, https and mailto addresses are opened" "url 0 localhost" \
    "constants 6 65542 8 8" "virtual key 1" "shown" "done"
  cmp -s "$cache" "$saved/achievementcache.dat" ||
    fail "$mode: the achievement cache did not survive the run"
done

# With a German locale in the environment the language is "de" and numbers
# still print and read with ".".
# (The locale is the one the build compiled for the tests.)
locales="${TEST_LOCALES:-}"
if [ -n "$locales" ] && [ -f "$locales/de_DE.UTF-8/LC_NUMERIC" ]; then
  mode=german
  "$pack" "$here/game.json" "$work/prog/assets/game.unx" || fail "$mode: brickpack"
  LOCPATH="$locales" LANG=de_DE.UTF-8 play_and_look
  expect_lines "language de" "number 1.50 parsed 5" "done"
else
  echo "the build made no German locale (no locales package): the German run is skipped"
fi
report
