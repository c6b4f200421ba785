#!/usr/bin/env bash
# Plays a game that uses Steam with the stand-in Steam API library of the
# tests (built beside the program under tests/steam), found by its name
# through LD_LIBRARY_PATH: the start writes steam_appid.txt beside the
# program, the game reads and writes a cloud file, its statistics arrive
# through the pump, a score upload and a download wait for the leaderboard,
# and the download arrives as asynchronous event 69.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

standin="$(cd "$(dirname "$program")" && pwd)/tests/steam"
[ -e "$standin/libsteam_api.so" ] || { echo "FAIL: the stand-in library was not built"; exit 1; }
export LD_LIBRARY_PATH="$standin"
export STEAM_STANDIN_OPTIONS="board=scores:3;stat=kills:7;echo=1"

for mode in compiled text; do
  rm -f "$work/prog/steam_appid.txt"
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "Networking..steamfile:$work/prog/steam_appid.txt" "Steam_Init" "standin: SteamAPI_Init" \
    "standin: HookScreenshots 1" \
    "initialised: 1 stats ready: 0" "standin: ActivateGameOverlay Players" \
    "persona: Player One logged on: 1 overlay: 1" \
    "write: 1 read: cloud text size: 10" "stat before: 0" "upload: 1 download id: 1" \
    "Entering main loop." \
    "Received stats and achievements from Steam" "found leaderboard: scores" \
    "Sending queued LB get: scores, " "Sending queued LB post: scores, 1234 " \
    "stat after: 7 set: 1" \
    "got scores for lb:scores 3 entries" "uploaded score 1234 to lb scores" "StoreStats called" \
    "event: 1 status: 0 lb: scores entries: 3" \
    '{ "name":"Friend 0" , "score":1000 , "rank":1 },' \
    '{ "name":"Friend 2" , "score":998 , "rank":3 }' \
    "Steam_Shutdown" "standin: SteamAPI_Shutdown"
  [ "$(cat "$work/prog/steam_appid.txt" 2>/dev/null)" = "480" ] || fail "$mode: steam_appid.txt does not hold 480"
  case "$out" in *"no answer"*) fail "$mode: no answer came" ;; esac
done

report
