#!/usr/bin/env bash
# Plays a game that uses every steam_* built-in where no Steam API library
# can be found: with Steam switched on (the header bit, or -steam) the start
# says why Steam is unavailable, without it or without an app id nothing is
# said; either way every built-in answers its default and the game runs to
# its end with status 0.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

unset LD_LIBRARY_PATH
defaults=(
  "initialised 0 overlay -1-1 persona [] cloud -1-1 quota -1-1"
  "files -1-1-1 [] -1-1-1-1-1 shots -1-1 user -1-1"
  "stats -1-1-1-1-1-1-1-1-1-1-1-1 boards -1-1-1-1-1"
  "Entering main loop."
  "still running after 3 steps"
)

# Variants of the game: the description with the header's Steam settings
# changed, beside copies of its code.
variant() {
  mkdir -p "$work/$1"
  cp -r "$here/code" "$work/$1/"
  sed -e "s/\"steam_app_id\": 480/\"steam_app_id\": $2/" -e "s/\"flags\": 4096/\"flags\": $3/" \
    "$here/game.json" > "$work/$1/game.json"
}
variant flag_off 480 0
variant no_app_id 0 4096

unavailable="Error: Failed to load libsteam_api.so: libsteam_api.so: cannot open shared object file: No such file or directory"
for mode in compiled text; do
  for case in header flag_off command_line no_app_id; do
    description="$here/game.json"
    options=()
    case "$case" in
      flag_off) description="$work/flag_off/game.json" ;;
      command_line) description="$work/flag_off/game.json"; options=(-steam) ;;
      no_app_id) description="$work/no_app_id/game.json" ;;
    esac
    rm -f "$work/prog/steam_appid.txt"
    mode_name="$mode"
    mode="$mode_name $case"
    build_and_play "$mode_name" "$description" "${options[@]}" || { mode="$mode_name"; continue; }
    [ "$status" -eq 0 ] || fail "$mode: exit status $status"
    if [ "$case" = header ] || [ "$case" = command_line ]; then
      expect_lines "Networking..steamfile:$work/prog/steam_appid.txt" "Steam_Init" "$unavailable" "Tobu.." \
        "${defaults[@]}"
      [ "$(cat "$work/prog/steam_appid.txt" 2>/dev/null)" = "480" ] || fail "$mode: steam_appid.txt does not hold 480"
    else
      expect_lines "Networking..Tobu.." "${defaults[@]}"
      case "$out" in *Steam_Init*|*steamfile:*|*libsteam_api*) fail "$mode: Steam was started" ;; esac
      [ -e "$work/prog/steam_appid.txt" ] && fail "$mode: steam_appid.txt was written"
    fi
    case "$out" in *Steam_Shutdown*) fail "$mode: Steam was shut down" ;; esac
    mode="$mode_name"
  done
done

report
