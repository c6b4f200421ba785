# Shared set-up of the whole-game tests, sourced by each run.sh with its
# arguments (BRICKLOOM BRICKPACK): checks that the game builder exists, makes a
# temporary program folder (prog/ with assets/, and home/) holding a copy of
# the program, and defines fail, which counts failures.
#
# The tests wait for what the game reports (a console line, a window, a
# file), never for a fixed time: the suite runs while the machine is busy.
# The one bound, $patience seconds for each wait and each game, only ends a
# test whose game hangs; it is far beyond what the busiest machine takes.
set -u
patience="${GAME_TEST_PATIENCE:-120}"
program="$1"
pack="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "$pack" ]; then
  echo "brickpack was not built"
  exit 1
fi

work="$(mktemp -d)"
game=""
xvfb_pid=""
server=""
# A game started in the background and still running is stopped at the end,
# and so are the X server of own_x_server and the HTTP server of
# start_http_server.
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/prog/assets" "$work/home"
cp "$program" "$work/prog/brickloom"
failures=0

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
  # The run that failed first explains most; a later run may have passed.
  [ "$failures" -ne 1 ] || first_out="${out:-}"
}

# Runs the command given every tenth of a second until it succeeds; false
# when the patience ran out first.
wait_until() {
  local end=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Waits until the output of the game of start_game ($log) holds a line that
# grep finds with the arguments given (a pattern, options before it); false
# when the game ended without writing it, or the patience ran out.
wait_for_output() {
  local end=$((SECONDS + patience))
  until grep -q "$@" "$log" 2>/dev/null; do
    if ! kill -0 "$game" 2>/dev/null; then
      grep -q "$@" "$log" 2>/dev/null
      return
    fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The id of the first window whose name matches the pattern, once it
# exists (empty when none came).  Each look is a search of its own: a search
# that meets another program's window as it goes away fails, and is tried
# again rather than taken for an answer.
find_window() {
  local end=$((SECONDS + patience)) found
  while :; do
    found="$(xdotool search --name "$1" 2>/dev/null | head -n 1)"
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Starts an X server of the test's own on a free display (DISPLAY set to it)
# and waits until it answers, so that no other test's windows take the keys
# or the pointer, or cover the game's window.
own_x_server() {
  # The server picks a free display number itself and writes it once it
  # takes connections, so two tests starting at once never share one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_until display_written
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_until xdpyinfo_answers
}
display_written() { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
xdpyinfo_answers() { xdpyinfo >/dev/null 2>&1; }

# Checks that the output in $out holds these lines in this order (with
# anything between them); a failure names $mode when one is set.
expect_lines() {
  local rest="$out"
  for line in "$@"; do
    case "$rest" in
      *"$line"*) rest="${rest#*"$line"}" ;;
      *) fail "${mode:+$mode: }missing or out of order: $line"; return ;;
    esac
  done
}

# Builds the game DESCRIPTION (code compiled, or as text when KIND is
# "text") and plays it with the program options that follow: the output in
# $out, the exit status in $status.  A failed build and a game that does not
# end count as failures ($mode names the case); false when the build failed.
build_and_play() {
  local kind="$1" description="$2"
  shift 2
  local flag=""
  [ "$kind" = text ] && flag="--text"
  if ! "$pack" $flag "$description" "$work/prog/assets/game.unx"; then
    fail "brickpack ($mode)"
    return 1
  fi
  local tries=0
  while :; do
    out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" "$@" 2>&1)"
    status=$?
    # A shared X server flooded by the other tests' frames can refuse a
    # connection now and then; the game then ends at once, having done
    # nothing, and is played again.
    case "$out" in *"Unable to open the X display"*) ;; *) break ;; esac
    [ -n "${DISPLAY:-}" ] && [ "$tries" -lt 3 ] || break
    tries=$((tries + 1))
    sleep 1
  done
  [ "$status" -ne 124 ] || fail "$mode: the game did not end"
  return 0
}

# Starts the program in the background with the given options, its output
# going to $log and its process id in $game, and waits until it has entered
# its main loop; false when it did not.
start_game() {
  log="$work/console.txt"
  (cd / && HOME="$work/home" exec "$work/prog/brickloom" "$@" >"$log" 2>&1) &
  game=$!
  wait_for_output -F "Entering main loop."
}

# Waits for the game of start_game to end, after sending it the signal given
# (none: it ends by itself); its exit status in $status, its output in $out.
end_game() {
  [ -n "${1:-}" ] && kill -"$1" "$game" 2>/dev/null
  wait "$game"
  status=$?
  game=""
  out="$(cat "$log")"
}

# Builds and plays DESCRIPTION as build_and_play does, in the mode given
# first: "compiled", "text", or "oldexec" (the code as text, run by the tree
# interpreter); the other arguments go to the program.
play_in_mode() {
  local kind="$1" description="$2"
  shift 2
  if [ "$kind" = oldexec ]; then
    build_and_play text "$description" -oldexec "$@"
  else
    build_and_play "$kind" "$description" "$@"
  fi
}

# Answers queries about a PNG (8-bit RGBA, as the program writes), one line
# each: "size" gives "W H", "X,Y" the pixel's "R G B", "white:X,Y,W,H" the
# number of white pixels in that rectangle.
png_query() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, w, h = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and colour == 6
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
for r in range(h):
    f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        p = a + b - c
        pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
        line[i] = (line[i] + [0, a, b, (a + b) // 2, pr][f]) & 255
    rows.append(line)
    prev = line
for q in sys.argv[2:]:
    if q == 'size':
        print(w, h)
    elif q.startswith('white:'):
        x0, y0, qw, qh = map(int, q[6:].split(','))
        print(sum(rows[y][x * 4:x * 4 + 3] == bytearray(b'\xff\xff\xff') for y in range(y0, y0 + qh) for x in range(x0, x0 + qw)))
    else:
        x, y = map(int, q.split(','))
        print(*rows[y][x * 4:x * 4 + 3])
PY
}

# Ends the test: its outcome, with the last output on a failure.
report() {
  if [ "$failures" -ne 0 ]; then
    if [ "${first_out:-}" != "${out:-}" ]; then
      echo "output at the first failure:"
      echo "${first_out:-}"
    fi
    echo "last output:"
    echo "${out:-}"
    echo "0 passed, $failures failed"
    exit 1
  fi
  echo "1 passed, 0 failed"
}

# Starts the local HTTP test server on a free port of 127.0.0.1 (serving the
# files of the folder given, if any) and exports HTTP_TEST_BASE; the server
# is stopped by its process id when the test ends.  False when it did not
# start.
start_http_server() {
  python3 -S "$here/../../support/http_test_server.py" "$@" > "$work/port" &
  server=$!
  wait_until test -s "$work/port"
  local port
  port="$(head -n 1 "$work/port")"
  [ -n "$port" ] || return 1
  export HTTP_TEST_BASE="http://127.0.0.1:$port"
}
