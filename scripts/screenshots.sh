#!/usr/bin/env bash
# Writes pictures of the monitor into docs/screenshots/: the main window on the Windows 3.1 scenario once its
# alarms stand, the main window on the Windows 3.0 scenario, and the live icon (actual size and enlarged four
# times) on the Windows 3.1 scenario while minimised with its alarms. Runs galemetr.exe under Wine in Xvfb, in
# a throw-away prefix copied from the test template, and stops everything it started.
#   scripts/screenshots.sh [build-dir]     (default build/win)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/win}")
out=$top/docs/screenshots
session_tool=$top/cmake/wine/session.sh
for exe in galemetr.exe window_snapshot.exe live_icon_snapshot.exe; do
  [ -f "$build/bin/$exe" ] || { echo "screenshots: $build/bin/$exe is not built" >&2; exit 1; }
done

session=$(mktemp -d /tmp/galemetr-shots.XXXXXX)
cleanup() {
  "$session_tool" stop "$session" >/dev/null 2>&1 || true
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$session_tool" start "$session" "$build/wine/template" >/dev/null
WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$session/env")
export WINEPREFIX DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$out"

windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
snapshot() { /usr/lib/wine/wine64 "$build/bin/window_snapshot.exe" "$@" </dev/null; }

# Settings for one picture: samples every 2 s, no beeps.
settings() {
  mkdir -p "$session/$1"
  printf '[GaleMetr]\r\nStart Iconic=%s\r\nTest Seconds=2\r\nAlarm Enabled=0\r\n' "$2" >"$session/$1/GUSTVANE.INI"
  windows_path "$session/$1/GUSTVANE.INI"
}

# shoot <scenario> <seconds> <name>: the main window of galemetr.exe, as the screen shows it.
shoot() {
  local scenario=$1 wait=$2 name=$3 program ini
  ini=$(settings "$name" 0)
  GALEMETR_INI=$ini \
    GALEMETR_PROBE=$(windows_path "$top/scenarios/$scenario") \
    /usr/lib/wine/wine64 "$build/bin/galemetr.exe" </dev/null >/dev/null 2>&1 &
  program=$!
  sleep "$wait"
  snapshot window "GVT 1.3" "$session/$name.bmp" || { echo "screenshots: no picture for $name" >&2; exit 1; }
  snapshot close "GVT 1.3" || true
  wait "$program" || true
  python3 "$top/tools/bmp_to_png.py" "$session/$name.bmp" "$out/$name.png"
  echo "screenshots: $out/$name.png"
}

# Samples every 2 s; the 3.1 scenario's alarms stand from the sixth sample to the tenth (about 10 to 18 s).
shoot win31-heaps-found.scn 14 main-window-win31
shoot win30-standard.scn 6 main-window-win30

# The live icon, minimised, while the 3.1 scenario's alarms stand. Wine keeps an icon to the process that made
# it, so it is drawn by the same application run inside the picture taker.
GALEMETR_INI=$(settings live-icon-win31 1) /usr/lib/wine/wine64 "$build/bin/live_icon_snapshot.exe" \
  "$(windows_path "$top/scenarios/win31-heaps-found.scn")" 14 "$(windows_path "$session/live-icon-win31.bmp")" \
  </dev/null || { echo "screenshots: no picture of the live icon" >&2; exit 1; }
python3 "$top/tools/bmp_to_png.py" "$session/live-icon-win31.bmp" "$out/live-icon-win31.png"
echo "screenshots: $out/live-icon-win31.png"
python3 "$top/tools/bmp_to_png.py" "$session/live-icon-win31.bmp" "$out/live-icon-win31-x4.png" 4
echo "screenshots: $out/live-icon-win31-x4.png"
