#!/usr/bin/env bash
# Plays a game that fetches a page and posts a form to a local HTTP server
# (started here on a free port of 127.0.0.1 and stopped by its process id)
# and prints what its HTTP events deliver in async_load.  Compiled and as
# text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

python3 -S "$here/../../support/http_test_server.py" > "$work/port" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 600); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
port="$(head -n 1 "$work/port")"
[ -n "$port" ] || { echo "FAIL: the local server did not start"; exit 1; }
export HTTP_TEST_BASE="http://127.0.0.1:$port"

for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  expect_lines "ids: 1 -1 outside: -1" "Entering main loop." "get: 200 0 hello world after steps: 1" \
    "post: 200 0 POST:8:name=Ada after steps: 1"
  case "$out" in *"no answer"*) fail "$mode: no answer came" ;; esac
done

report
