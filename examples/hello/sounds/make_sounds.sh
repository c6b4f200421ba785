#!/usr/bin/env bash
# Makes the example's sounds with sox and oggenc (Debian packages sox and
# vorbis-tools): the bounce, the pop of a click, the tick of a key (WAVE,
# 22050 Hz, 16-bit mono) and an eight-second music loop (Ogg Vorbis).  The
# files it writes are committed beside it; run it again to remake them.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
wav=(-r 22050 -b 16 -c 1)

# A ball landing: a low thump that falls in pitch, with a short bright
# attack so that it cuts through the music.
sox -n "${wav[@]}" "$tmp/thump.wav" synth 0.22 sine 240:70 fade q 0.002 0.22 0.2
sox -n "${wav[@]}" "$tmp/tap.wav" synth 0.22 sine 900:500 fade q 0.001 0.03 0.028 pad 0 0.19
sox -m "$tmp/thump.wav" "$tmp/tap.wav" "${wav[@]}" bounce.wav gain -n -2

# A click: a pop (a fast falling blip) and a crackle of band-passed noise
# that fades, for the firework it sets off.
sox -n "${wav[@]}" "$tmp/blip.wav" synth 0.35 sine 1400:300 fade q 0.001 0.06 0.055 pad 0 0.29
sox -n "${wav[@]}" "$tmp/crackle.wav" synth 0.35 whitenoise band 3000 2000 tremolo 40 90 fade q 0.004 0.35 0.33
sox -m "$tmp/blip.wav" "$tmp/crackle.wav" "${wav[@]}" pop.wav gain -n -3

# A key: a short wooden tick.
sox -n "${wav[@]}" tick.wav synth 0.05 sine 2200:1500 fade q 0.001 0.05 0.045 gain -n -6

# The music: four bars at 120 beats a minute (C, A minor, F, G), a plucked
# arpeggio in eighth notes over a plucked bass note a bar, eight seconds
# that loop without a seam.
# Each chord: its bass note, then its eight arpeggio notes.
chords=("C3 C4 E4 G4 C5 E5 C5 G4 E4" "A2 A3 C4 E4 A4 C5 A4 E4 C4"
        "F2 F3 A3 C4 F4 A4 F4 C4 A3" "G2 G3 B3 D4 G4 B4 G4 D4 B3")
arp=() bass=()
n=0
for chord in "${chords[@]}"; do
  set -- $chord
  root=$1; shift
  sox -n "${wav[@]}" "$tmp/bass$n.wav" synth 2 pluck "$root" fade q 0 2 0.3 vol 0.8
  bass+=("$tmp/bass$n.wav")
  for note in "$@"; do
    sox -n "${wav[@]}" "$tmp/n$n-$note.wav" synth 0.25 pluck "$note" fade q 0.002 0.25 0.05 vol 0.5
    arp+=("$tmp/n$n-$note.wav")
  done
  n=$((n + 1))
done
sox "${arp[@]}" "$tmp/arp.wav"
sox "${bass[@]}" "$tmp/bass.wav"
# Softened above 3 kHz, where the plucks ring harshly.
sox -m "$tmp/arp.wav" "$tmp/bass.wav" "$tmp/mix.wav" lowpass 3000 gain -n -3
oggenc -Q -q 0 -o music.ogg "$tmp/mix.wav"
ls -l bounce.wav pop.wav tick.wav music.ogg
