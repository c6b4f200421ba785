#!/usr/bin/env bash
# Plays the example game (examples/hello) with recorded input: Enter four
# times leads, past the path room and the 3D room, to its physics room, where
# boxes and balls drop onto a ramp and a chain hangs from a pin; after two
# seconds there Escape ends the game.
# Checks that the room is reached and runs without an error.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# One input frame per step (2939 bytes): the last key at 2052, held keys
# from 2060, pressed from 2572 (see the example test).
perl - "$work/prog/input.rec" <<'PL'
my @steps = ('', 'press 13', '', 'press 13', '', 'press 13', '', 'press 13', ('') x 120, 'press 27');
open(my $out, '>:raw', $ARGV[0]) or die;
for my $step (@steps) {
  my $f = "\0" x 2939;
  my ($what, $key) = split ' ', $step;
  if ($what) {
    substr($f, 2052, 4) = pack('l<', $key);
    substr($f, 2060 + $key, 1) = "\1";
    substr($f, 2572 + $key, 1) = "\1";
  }
  print $out $f;
}
PL

mode=example
build_and_play compiled "$here/../../../examples/hello/game.json" -playback input.rec || report
[ "$status" -eq 0 ] || fail "exit status $status"
expect_lines "Entering main loop." "Now in the second room; stars here: 1" "Now in the path room; stars here: 4" \
  "Now in the 3D room; stars here: 0" \
  "Now in the physics room; stars here: 0" \
  "Goodbye after "
case "$out" in
  *"ERROR"*) fail "an error was reported" ;;
esac
report
