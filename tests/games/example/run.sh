#!/usr/bin/env bash
# Plays the example game (examples/hello, the game that scripts/setup builds
# for build/brickloom) with recorded input: a key, a click, Enter for the
# next room and Escape to end it.  Checks what it tells the player.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# One input frame per step (2939 bytes): the typed text from 2 (16-bit
# units), the last key at 2052, held keys from 2060, released from 2316,
# pressed from 2572; device 0's last button at 2828, its left button held at
# 2868, pressed at 2898; the mouse position at 2931 and 2935.
perl - "$work/prog/input.rec" <<'PL'
my @steps = ('', 'press 72', 'release 72', 'click 200 150', 'press 13', '', 'press 27');
open(my $out, '>:raw', $ARGV[0]) or die;
for my $step (@steps) {
  my $f = "\0" x 2939;
  my ($what, @a) = split ' ', $step;
  substr($f, 2, 2) = pack('v', 72) if $what;  # "H" typed from the second step on
  if ($what eq 'press') {
    substr($f, 2052, 4) = pack('l<', $a[0]);
    substr($f, 2060 + $a[0], 1) = "\1";
    substr($f, 2572 + $a[0], 1) = "\1";
  } elsif ($what eq 'release') {
    substr($f, 2316 + $a[0], 1) = "\1";
  } elsif ($what eq 'click') {
    substr($f, 2828, 4) = pack('l<', 1);
    substr($f, 2868, 1) = "\1";
    substr($f, 2898, 1) = "\1";
    substr($f, 2931, 8) = pack('l<l<', $a[0], $a[1]);
  }
  print $out $f;
}
PL

mode=example
build_and_play compiled "$here/../../../examples/hello/game.json" -playback input.rec || report
[ "$status" -eq 0 ] || fail "exit status $status"
expect_lines "Hello, player!" "You start with 3 lives; lose one and 2 are left." \
  "Now in the first room; stars here: 3" "  a star at 100,80 shining " "Entering main loop." \
  "key 72 pressed; typed so far: H" "click at " "Now in the second room; stars here: 1" \
  "  a star at 40,40 shining " "Goodbye after "
report
