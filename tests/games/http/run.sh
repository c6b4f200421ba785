#!/usr/bin/env bash
# Plays a game that fetches a page and posts a form to a local HTTP server
# (started here on a free port of 127.0.0.1 and stopped by its process id)
# and prints what its HTTP events deliver in async_load.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

start_http_server || { echo "FAIL: the local server did not start"; exit 1; }

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "ids: 1 -1 outside: -1" "Entering main loop." "get: 200 0 hello world after steps: 1" \
    "post: 200 0 POST:8:name=Ada after steps: 1"
  case "$out" in *"no answer"*) fail "$mode: no answer came" ;; esac
done

report
