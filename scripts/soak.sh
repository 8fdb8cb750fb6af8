#!/usr/bin/env bash
# Runs the real galemetr.exe for MINUTES minutes on the Windows 3.1 scenario at one sample a second, in a Wine
# session of its own (private Xvfb, throw-away prefix), driven by tools/soak_driver: each minute 20 s as it is,
# 20 s with the History window open and 20 s minimised. Prints the process's GDI objects, windows and resident
# memory at every minute, what the first minute (start-up) added, and the growth per hour from minute 2 on, which
# a soak of fewer than 5 minutes is too short to say; then closes the program.
#   soak.sh MINUTES
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-}
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: soak.sh MINUTES" >&2
  exit 2
fi

if [ -f "$top/build/win/build.ninja" ]; then
  cmake --build "$top/build/win" -j 8 --target galemetr soak_driver >/dev/null
else
  "$top/scripts/setup-machine.sh"
  "$top/scripts/build.sh"
fi

soak=$top/build/soak
session=$soak/session
run=$soak/run
rm -rf "$run"
mkdir -p "$run"
"$top/cmake/wine/session.sh" start "$session" "$top/build/win/wine/template" >/dev/null
trap '"$top/cmake/wine/session.sh" stop "$session" >/dev/null 2>&1 || true' EXIT

# A Linux path as the program sees it: through drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Copies, so that a build during the soak does not change the program under it.
cp "$top/build/win/bin/galemetr.exe" "$top/build/win/bin/soak_driver.exe" "$run/"
printf '[GaleMetr]\r\nTest Seconds=1\r\nStart Iconic=0\r\n' >"$run/GUSTVANE.INI"
WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$session/env")
export WINEPREFIX DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
GALEMETR_PROBE=$(windows_path "$top/scenarios/win31-heaps-found.scn")
GALEMETR_INI=$(windows_path "$run/GUSTVANE.INI")
export GALEMETR_PROBE GALEMETR_INI

echo "soak: $minutes minutes of galemetr.exe on scenarios/win31-heaps-found.scn at 1 s (log: $run/driver.log)"
# Wine programs' output goes to files, never to a pipe something waits on (Wine's helpers inherit it).
/usr/lib/wine/wine64 "$run/galemetr.exe" >"$run/galemetr.log" 2>&1 </dev/null &
program=$!
/usr/lib/wine/wine64 "$run/soak_driver.exe" "$minutes" >"$run/driver.log" 2>&1 </dev/null &
driver=$!
tail -n +1 -f --pid="$driver" "$run/driver.log"
status=0
wait "$driver" || status=$?
wait "$program" || true
exit $status
