#!/usr/bin/env bash
# Runs a Windows program in the current Wine test session (see session.sh); used as the cross build's
# emulator, so ctest runs every Windows test executable through it.
#   run.sh <session-dir> <program.exe> [arguments...]
set -euo pipefail
session=$1
shift
[ -f "$session/env" ] || { echo "wine run: no Wine session in $session (run the tests through ctest)" >&2; exit 2; }
WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$session/env")
export WINEPREFIX DISPLAY
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's helper processes (services, the desktop) outlive the program and inherit its output; sending that
# output through a file keeps them from holding the caller's pipe open after the program has ended.
output=$(mktemp "$session/output.XXXXXX")
status=0
/usr/lib/wine/wine64 "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
# A program that crashes can still end with status 0 under Wine's debugger: its message says so.
if [ "$status" -eq 0 ] && grep -q '^wine: Unhandled' "$output"; then
  echo "wine run: the program crashed" >&2
  status=1
fi
rm -f "$output"
exit $status
