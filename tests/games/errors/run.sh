#!/usr/bin/env bash
# Plays a game whose create event and a script it calls fail in built-ins on
# later lines, at the top level and inside an if-block, a for-loop and a
# switch inside a with-loop, and after a line of multi-byte characters.
# Compiled, each report names the line of the failing statement (counted
# from 0) with its text, and a failure inside the script names the caller's
# line too; stored as text, the code compiled at start has no line table, so
# the reports say so.
# Usage: run.sh BRICKLOOM BRICKPACK
source "$(dirname "$0")/../lib.sh"


for mode in compiled text; do
  build_and_play "$mode" "$here/game.json" -noerrors || continue
  [ "$status" -eq 0 ] || fail "$mode: exit status $status"
  if [ "$mode" = compiled ]; then
    expect_lines "create begins" \
      " at Object.obj_errs.Create.0 (line 1) - ds_list_add(12345, 1);" \
      " at Script.scr_fail (line 1) - ds_list_add(argument0 + 100, 9);" \
      "stack frame is
Script.scr_fail (line 1)
called from - Object.obj_errs.Create.0 (line 2) - scr_fail(2);" \
      " at Object.obj_errs.Create.0 (line 4) -     ds_list_add(777, 2);" \
      " at Object.obj_errs.Create.0 (line 7) -     ds_list_add(5, 3);" \
      " at Object.obj_errs.Create.0 (line 11) -       ds_list_add(6, 4);" \
      " at Object.obj_errs.Create.0 (line 15) - ds_list_add(8, 5);" \
      "create ends"
  else
    expect_lines "create begins" \
      " at Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      " at Script.scr_fail (line -1) - <unknown source line>" \
      "called from - Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      " at Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      " at Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      " at Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      " at Object.obj_errs.Create.0 (line -1) - <unknown source line>" \
      "create ends"
  fi
  reports=$(printf '%s\n' "$out" | grep -c "^Data structure with index does not exist.$")
  [ "$reports" -eq 6 ] || fail "$mode: $reports reports instead of one per failing call"
done

report
