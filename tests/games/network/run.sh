#!/usr/bin/env bash
# Two copies of the program talk over loopback: a server game and a client
# game (the same game, its role named by the environment) go through the
# handshake, exchange packets (one of 100,000 bytes) and end with the
# client's disconnection.  The client first connects to a closed port, which
# must fail at once.  An idle copy run with -debug opens no socket of its
# own.  Compiled and as text.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }

# The inet sockets (TCP or UDP, version 4 or 6) the process with the given
# id holds: their lines in the system's socket tables.
inet_sockets_of() {
  local inodes
  inodes="$(ls -l "/proc/$1/fd" 2>/dev/null | grep -o 'socket:\[[0-9]*\]' | grep -o '[0-9]*')"
  for inode in $inodes; do
    cat /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null | awk -v i="$inode" '$10 == i'
  done
}

export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
for mode in compiled text; do
  flag=""
  [ "$mode" = text ] && flag="--text"
  "$pack" $flag "$here/game.json" "$work/prog/assets/game.unx" || { fail "brickpack ($mode)"; continue; }

  export NET_PORT="$(free_port)" NET_CLOSED_PORT="$(free_port)"
  NET_ROLE=server start_game || { fail "$mode: the server did not start"; continue; }
  server_log="$log"
  server_pid="$game"
  client_out="$(cd / && HOME="$work/home" NET_ROLE=client timeout "$patience" "$work/prog/brickloom" 2>&1)"
  client_status=$?
  wait "$server_pid"
  server_status=$?
  game=""
  server_out="$(cat "$server_log")"

  out="$server_out"
  [ "$server_status" -eq 0 ] || fail "$mode: server exit status $server_status"
  expect_lines "server async_load outside: -1" "server slot: 0" "Entering main loop." \
    "server async_load in a step: -1" "server connect: id 1 ip 127.0.0.1 keys 4" \
    "server got: hello from 127.0.0.1" "server got 100000 bytes intact: 1" "server disconnect: socket 1 ip ''"
  case "$out" in *"another map"* | *"not the packet"* | *"timed out"*) fail "$mode: server: $out" ;; esac

  out="$client_out"
  [ "$client_status" -eq 0 ] || fail "$mode: client exit status $client_status"
  expect_lines "closed port: -1" "connect: 0" "Entering main loop." "client got: welcome from 127.0.0.1" \
    "big sent: 100012" "client got: echo:hello from 127.0.0.1" "client got: big ok from 127.0.0.1"
  case "$out" in *"another map"* | *"not the packet"* | *"timed out"*) fail "$mode: client: $out" ;; esac

  # Nothing is opened unless game code asks, -debug or not.
  NET_ROLE=idle start_game -debug || { fail "$mode: the idle game did not start"; continue; }
  sockets="$(inet_sockets_of "$game")"
  end_game
  [ -z "$sockets" ] || fail "$mode: the idle game holds sockets: $sockets"
  expect_lines "idle done"
done

report
