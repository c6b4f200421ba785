#!/usr/bin/env bash
# Builds two small games that play a looping 440 Hz tone at full volume, at
# half volume and at volume 0, then 660 Hz music from an Ogg file (the audio
# engine's with the listener moved far away, which music ignores): one on
# the sound table (compiled), one on the audio engine (code as text).  Each
# runs on OpenAL Soft's wave-file backend, and mixed.py checks what was
# mixed.  Then the audio-engine game runs with -noaudio, and where no audio
# device opens: it runs, and the built-ins answer as without sound.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

# The game's sources with their sounds, made here.
mkdir -p "$work/src"
cp -r "$here"/legacy.json "$here"/engine.json "$here"/events "$work/src/"
sox -n -r 22050 -b 16 -c 1 "$work/src/tone.wav" synth 2 sine 440 vol 0.5 || fail "sox (tone)"
# The music lasts longer than the game plays it, so that it still plays when
# the game asks, however slowly a busy machine runs the frames between.
sox -n -r 22050 -c 1 "$work/src/theme.ogg" synth 4 sine 660 vol 0.5 || fail "sox (music)"

# Plays the game built from DESCRIPTION (KIND compiled or text) with the
# wave backend writing $work/mixed.wav.
play_mixed() {
  local kind="$1" description="$2"
  rm -f "$work/mixed.wav"
  printf '[general]\nsample-type=int16\nfrequency=44100\nchannels=stereo\n[wave]\nfile=%s\n' \
    "$work/mixed.wav" > "$work/alsoft.conf"
  ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" build_and_play "$kind" "$description" || return
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  [ -f "$work/prog/assets/mus_theme.ogg" ] || fail "$mode: the music file was not placed"
  python3 "$here/mixed.py" "$work/mixed.wav" || fail "$mode: the mixed output"
  case "$out" in *"AL Error"* | *"ALUT Error"* | *"Could not open"*) fail "$mode: errors in the output" ;; esac
}

mode="sound table"
play_mixed compiled "$work/src/legacy.json"
expect_lines "Sound_Init()" "Wave_Init()" "Sound_Prepare() " "tone playing 1" "tone still playing 1" \
  "OpenAL_PlayMP3: mus_theme.mp3" "music playing 1"

mode="audio engine"
play_mixed text "$work/src/engine.json"
expect_lines "Audio_Load()" "Audio_WAVs()" "system 1 voice 200000 exists 1 type 1" "tone still playing 1" \
  "OpenAL_PlayMP3: mus_theme.mp3" "music playing 1"

mode="-noaudio"
build_and_play text "$work/src/engine.json" -noaudio
[ "$status" -eq 0 ] || fail "$mode: exit status $status"
expect_lines "system 0 voice -1 exists 1 type 1" "tone still playing 0" "music playing 0"
case "$out" in *"OpenAL"* | *"AL Error"* | *"ALUT"*) fail "$mode: sound was touched" ;; esac

# No audio device at all (no driver of that name): the same as -noaudio.
mode="no device"
ALSOFT_DRIVERS=no-such-driver build_and_play text "$work/src/engine.json"
[ "$status" -eq 0 ] || fail "$mode: exit status $status"
expect_lines "ALUT Error : " "No sound device: the game runs without sound" "system 0 voice -1 exists 1 type 1" \
  "tone still playing 0" "music playing 0"
case "$out" in *"OpenAL_PlayMP3"*) fail "$mode: music started" ;; esac

report
