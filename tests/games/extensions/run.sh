#!/usr/bin/env bash
# Plays a game that carries extension packages (an empty one, an absent
# entry, library files, a data file, a function with more argument kinds than
# are kept): the first package's initialisation function (a game script) runs
# before the first room, a library function named as initialisation function
# does nothing, calls of library functions answer 0, the first package that
# has a name wins it, a script hides a package function of its name, and
# external_define is refused with its message.  The step restarts the game
# once: the finalisation functions run after the game-end event, then the
# initialisation again.  Compiled, as text, and on the tree interpreter.
# Then: a missing initialisation function stops the start (exit status 1),
# and a damaged package record fails the load.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"


cp -r "$here/code" "$work/code"
cp "$here/game.json" "$work/game.json"
one_start() {
  local n="$1"
  expect_lines "init first $n self 0 args 0" "create $n" "ext_add 0 real 1" "ext_text 0 real 1" "ext_shared 0" \
    "hidden script wins" "Error defining an external function." "define -1" "call 0" "game start" "room start" \
    "room end" "game end" "final first" "final second"
}
for mode in compiled text oldexec; do
  play_in_mode "$mode" "$work/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  one_start 1
  one_start 2
  starts=$(printf '%s\n' "$out" | grep -c "^init first")
  [ "$starts" -eq 2 ] || fail "$mode: $starts initialisations"
done

mode="-ext"
build_and_play compiled "$work/game.json" -noerrors -ext
[ "$status" -eq 0 ] || fail "$mode: exit status $status"
one_start 1

mode="missing init"
sed 's/"init": "ext_second_init"/"init": "no_such_init"/' "$here/game.json" >"$work/game.json"
build_and_play compiled "$work/game.json" -noerrors
[ "$status" -eq 1 ] || fail "$mode: exit status $status"
expect_lines "init first 1" "ERROR!!! :: Could not locate initialization function no_such_init"
case "$out" in *"create 1"*) fail "$mode: the first room started" ;; esac

mode="damaged record"
cp "$here/game.json" "$work/game.json"
build_and_play compiled "$work/game.json" -noerrors
python3 - "$work/prog/assets/game.unx" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = 8
while at < len(data):
    tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    if tag == b'EXTN':
        # The first package's record moves to the last bytes of the file.
        struct.pack_into('<I', data, at + 12, len(data) - 4)
        break
    at += 8 + size
open(path, 'wb').write(data)
PY
out="$(cd / && HOME="$work/home" timeout "$patience" "$work/prog/brickloom" -noerrors 2>&1)"
status=$?
[ "$status" -eq 1 ] || fail "$mode: exit status $status"
expect_lines "Bad game data: extension package 0 is malformed"

report
