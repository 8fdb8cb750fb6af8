#!/usr/bin/env bash
# Writes pictures of the monitor (into build/screenshots/, with --docs into docs/screenshots/): the main window
# on the Windows 3.1 scenario once its alarms stand, the main window on the Windows 3.0 scenario, the main window on the machine it runs on (its
# memory figure in MB or GB, the rows it cannot measure in dashes) and its Options dialog, its icon in Wine's
# notification area with an alarm's balloon (enlarged twice), the history window after the 3.1 scenario's load has risen and fallen, the
# Options dialog on both paths, the About box, and the live icon on the Windows 3.1 scenario while minimised
# with its alarms: the 36-pixel picture (actual size and enlarged four times) and the 32- and 16-pixel icons of
# the taskbar and the caption (enlarged eight times); on a described machine of today at rest its main window,
# and with a leak the GDI row's tooltip and the "GUI Objects by Process" window; the help window on the machine it
# runs on; then, at 192 DPI, the main window on the Windows 3.1 scenario, its history window and the help window. Runs galemetr.exe under Wine in Xvfb, in throw-away
# prefixes copied from the test template (the last one set to 192 DPI), and stops everything it started.
#   scripts/screenshots.sh [--docs] [build-dir]     (default build/win)
# The pictures go to build/screenshots/; with --docs they renew the README's in docs/screenshots/ (the host's
# picture shows this machine's figures, so it differs from machine to machine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build/screenshots
if [ "${1:-}" = --docs ]; then
  out=$top/docs/screenshots
  shift
fi
build=$(realpath "${1:-$top/build/win}")
session_tool=$top/cmake/wine/session.sh
for exe in galemetr.exe window_snapshot.exe live_icon_snapshot.exe; do
  [ -f "$build/bin/$exe" ] || { echo "screenshots: $build/bin/$exe is not built" >&2; exit 1; }
done

# The main window's command ids, as resources/resource_ids.h defines them.
command_id() { sed -n "s/^#define $1 \\([0-9]*\\)\$/\\1/p" "$top/resources/resource_ids.h"; }
CM_ABOUT=$(command_id CM_ABOUT)
CM_HISTORY=$(command_id CM_HISTORY)
CM_OPTIONS=$(command_id CM_OPTIONS)
CM_PROCESSES=$(command_id CM_PROCESSES)
CM_HELP=$(command_id CM_HELP)

session=$(mktemp -d /tmp/galemetr-shots.XXXXXX)
cleanup() {
  "$session_tool" stop "$session" >/dev/null 2>&1 || true
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# open_session [dpi]: a fresh session (display, prefix, wineserver), the prefix at the DPI when one is given.
open_session() {
  "$session_tool" stop "$session" >/dev/null 2>&1 || true
  "$session_tool" start "$session" "$build/wine/template" "$@" >/dev/null
  WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
  DISPLAY=$(sed -n 's/^DISPLAY=//p' "$session/env")
  export WINEPREFIX DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}
open_session
mkdir -p "$out"

windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
snapshot() { /usr/lib/wine/wine64 "$build/bin/window_snapshot.exe" "$@" </dev/null; }

# Settings for one run: samples every 2 s (or every $3 s), no beeps.
settings() {
  mkdir -p "$session/$1"
  printf '[GaleMetr]\r\nStart Iconic=%s\r\nTest Seconds=%s\r\nAlarm Enabled=0\r\n' "$2" "${3:-2}" \
    >"$session/$1/GUSTVANE.INI"
  windows_path "$session/$1/GUSTVANE.INI"
}

# start_monitor <scenario> <run> [seconds]: galemetr.exe on the scenario, shown, with its process id in $program.
start_monitor() {
  local ini
  ini=$(settings "$2" 0 "${3:-2}")
  GALEMETR_INI=$ini \
    GALEMETR_PROBE=$(windows_path "$top/scenarios/$1") \
    /usr/lib/wine/wine64 "$build/bin/galemetr.exe" </dev/null >/dev/null 2>&1 &
  program=$!
}

# start_host_monitor <run>: galemetr.exe on the machine it runs on, shown, with its process id in $program.
start_host_monitor() {
  GALEMETR_INI=$(settings "$1" 0) /usr/lib/wine/wine64 "$build/bin/galemetr.exe" </dev/null >/dev/null 2>&1 &
  program=$!
}

stop_monitor() {
  snapshot close "GVT 1.3" || true
  wait "$program" || true
}

# picture <caption> <name>: the window with the caption, as the screen shows it, into the output folder as <name>.png.
picture() {
  snapshot window "$1" "$session/$2.bmp" || { echo "screenshots: no picture for $2" >&2; exit 1; }
  python3 "$top/tools/bmp_to_png.py" "$session/$2.bmp" "$out/$2.png"
  echo "screenshots: $out/$2.png"
}

# give_command <id>: the main window's command, posted as its button sends it.
give_command() { snapshot command "GVT 1.3" "$1" || { echo "screenshots: command $1 not given" >&2; exit 1; }; }

# dialog <command id> <caption> <name>: opens a dialog of the main window, pictures it and cancels it.
dialog() {
  give_command "$1"
  picture "$2" "$3"
  snapshot close "$2" || { echo "screenshots: \"$2\" did not close" >&2; exit 1; }
}

# Samples every 2 s; the 3.1 scenario's alarms stand from the sixth sample to the tenth (about 10 to 18 s).
start_monitor win31-heaps-found.scn main-window-win31
sleep 14
picture "GVT 1.3" main-window-win31
stop_monitor

# The 3.0 path: its three rows, then its Options dialog without the menu and string heaps (20 controls).
start_monitor win30-standard.scn main-window-win30
sleep 6
picture "GVT 1.3" main-window-win30
dialog "$CM_OPTIONS" "GVT Options" options-win30
stop_monitor

# The machine the tests run on: the 3.0 path, the memory figure whole with its unit, GDI and USER in dashes
# where they cannot be measured; then its Options dialog, whose memory threshold is MB.
start_host_monitor main-window-host
sleep 6
picture "GVT 1.3" main-window-host
dialog "$CM_OPTIONS" "GVT Options" options-host
# Its help: the program's own window at once, the browser a button away.
give_command "$CM_HELP"
sleep 2
picture "GaleMetr Help" help-host
stop_monitor

# A machine of today at rest: the host's rows, GDI and USER measured.
start_monitor host-steady.scn main-window-modern-host
sleep 6
picture "GVT 1.3" main-window-modern-host
stop_monitor

# A machine of today with a leak: after 24 s (12 samples) the GDI row's tooltip names leaky.exe with its time
# to the quota, the alarm stands, and the processes' window lists it first.
start_monitor host-gdi-leak.scn host-gdi-leak
sleep 24
snapshot tip "GVT 1.3" 180 95 "$session/tooltip-host-gdi-leak.bmp" || { echo "screenshots: no tooltip" >&2; exit 1; }
python3 "$top/tools/bmp_to_png.py" "$session/tooltip-host-gdi-leak.bmp" "$out/tooltip-host-gdi-leak.png"
echo "screenshots: $out/tooltip-host-gdi-leak.png"
give_command "$CM_PROCESSES"
sleep 3
picture "GUI Objects by Process" processes-host-gdi-leak
snapshot close "GUI Objects by Process" || { echo "screenshots: the processes' window did not close" >&2; exit 1; }
stop_monitor

# Samples every second: after 20 s the history holds the 3.1 scenario's whole rise, its five samples with every
# alarm standing, its fall and a few level samples. Then the 3.1 Options dialog (26 controls) and the About box.
start_monitor win31-heaps-found.scn tour-win31 1
# Once the main window has come up and been activated, so that the history window opens above it.
sleep 2
give_command "$CM_HISTORY"
sleep 20
picture "Resource Usage History" history-win31
snapshot close "Resource Usage History" || { echo "screenshots: the history window did not close" >&2; exit 1; }
dialog "$CM_OPTIONS" "GVT Options" options-win31
dialog "$CM_ABOUT" "About Gustvane GVT" about
stop_monitor

# The live icon, minimised, while the 3.1 scenario's alarms stand. Wine keeps an icon to the process that made
# it, so it is drawn by the same application run inside the picture taker.
GALEMETR_INI=$(settings live-icon-win31 1) /usr/lib/wine/wine64 "$build/bin/live_icon_snapshot.exe" \
  "$(windows_path "$top/scenarios/win31-heaps-found.scn")" 14 "$(windows_path "$session/live-icon-win31.bmp")" \
  "$(windows_path "$session/live-icon-32-win31.bmp")" "$(windows_path "$session/live-icon-16-win31.bmp")" \
  </dev/null || { echo "screenshots: no picture of the live icon" >&2; exit 1; }
python3 "$top/tools/bmp_to_png.py" "$session/live-icon-win31.bmp" "$out/live-icon-win31.png"
echo "screenshots: $out/live-icon-win31.png"
python3 "$top/tools/bmp_to_png.py" "$session/live-icon-win31.bmp" "$out/live-icon-win31-x4.png" 4
echo "screenshots: $out/live-icon-win31-x4.png"
for size in 32 16; do
  python3 "$top/tools/bmp_to_png.py" "$session/live-icon-$size-win31.bmp" "$out/live-icon-$size-win31-x8.png" 8
  echo "screenshots: $out/live-icon-$size-win31-x8.png"
done

# The machine the tests run on, started minimised: it waits in Wine's notification area, the right end of the
# desktop's taskbar, with its live figure. Its memory alarm at 32,767 MB stands wherever less is free, so the
# balloon of the alarm's onset shows beside it.
mkdir -p "$session/notification-area-host"
printf '[GaleMetr]\r\nAlarm Enabled=0\r\nGlobal Memory Alarm=32767\r\n' >"$session/notification-area-host/GUSTVANE.INI"
GALEMETR_INI=$(windows_path "$session/notification-area-host/GUSTVANE.INI") \
  /usr/lib/wine/wine64 "$build/bin/galemetr.exe" </dev/null >/dev/null 2>&1 &
program=$!
sleep 4
snapshot corner 240 90 "$session/notification-area-host.bmp" || { echo "screenshots: no picture of the tray" >&2; exit 1; }
python3 "$top/tools/bmp_to_png.py" "$session/notification-area-host.bmp" "$out/notification-area-host-x2.png" 2
echo "screenshots: $out/notification-area-host-x2.png"
stop_monitor

# At 192 DPI: every pixel of the pixel art doubled, the texts in an outline face at their size. The 3.1 scenario
# once its alarms stand, then its history window after the load has risen and fallen.
open_session 192
start_monitor win31-heaps-found.scn main-window-win31-192dpi
sleep 14
picture "GVT 1.3" main-window-win31-192dpi
stop_monitor
start_monitor win31-heaps-found.scn history-win31-192dpi 1
sleep 2
give_command "$CM_HISTORY"
sleep 20
picture "Resource Usage History" history-win31-192dpi
stop_monitor
start_host_monitor help-host-192dpi
sleep 4
give_command "$CM_HELP"
sleep 2
picture "GaleMetr Help" help-host-192dpi
stop_monitor
