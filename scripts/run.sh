#!/usr/bin/env bash
# Builds galemetr.exe and starts it: on Linux under Wine, in your own Wine prefix ($WINEPREFIX, else ~/.wine).
#   scripts/run.sh [--xvfb] [--no-build] [scenario.scn]
# A scenario file (or GALEMETR_PROBE in the environment) runs the monitor on a described Windows 3.x machine
# instead of this one. Without a window manager the monitor gets a Wine virtual desktop of its own (set for
# galemetr.exe only, in the prefix's registry); with one, it runs as a normal window. With no X display the
# script stops, unless --xvfb asks for a private Xvfb display (to look at with a screenshot tool, or for tests).
# GALEMETR_BUILD_DIR names another build tree than build/win (then nothing is built).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
WINE_DIR=/usr/lib/wine

usage() { echo "usage: scripts/run.sh [--xvfb] [--no-build] [scenario.scn]" >&2; exit 2; }

use_xvfb=0
build=1
scenario=${GALEMETR_PROBE:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --xvfb) use_xvfb=1 ;;
    --no-build) build=0 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) scenario=$1 ;;
  esac
  shift
done

build_dir=${GALEMETR_BUILD_DIR:-}
[ -z "$build_dir" ] || build=0
if [ "$build" -eq 1 ]; then
  "$top/scripts/setup-machine.sh"
  "$top/scripts/build.sh"
fi
exe="${build_dir:-$top/build/win}/bin/galemetr.exe"
[ -f "$exe" ] || { echo "run: $exe is not built (run scripts/build.sh)" >&2; exit 1; }
echo "run: $exe"

if [ "$(uname -s)" != "Linux" ]; then exec "$exe"; fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}

xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    # Let the prefix's wineserver end by itself (a few seconds after its last program) before its display goes;
    # other programs of the prefix are not ended.
    timeout 20 "$WINE_DIR/wineserver" -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  if [ "$use_xvfb" -eq 0 ]; then
    echo "run: no X display (DISPLAY is not set). Start the monitor from a desktop session, or run" >&2
    echo "     scripts/run.sh --xvfb to show it on a private Xvfb display that nobody sees." >&2
    exit 2
  fi
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "run: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
  rm -f "$display_file"
  echo "run: on the private display $DISPLAY"
fi

if [ ! -d "$WINEPREFIX/drive_c" ]; then
  echo "run: making the Wine prefix $WINEPREFIX (once, 10 to 20 s)"
  "$WINE_DIR/wine64" wineboot -i >/dev/null 2>&1 </dev/null
fi
# Wine's own fonts are not found from the package; without them System and the caption glyphs come out wrong.
# Only fonts the prefix lacks are added.
if [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] && [ -d /usr/share/wine/fonts ]; then
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi

reg() { "$WINE_DIR/wine64" reg "$@" >/dev/null 2>&1 </dev/null; }
app_explorer='HKCU\Software\Wine\AppDefaults\galemetr.exe\Explorer'
# Whether a window manager runs on the display (it names its check window on the root window).
window_manager_runs() {
  command -v xprop >/dev/null || return 0  # cannot tell: leave the display as it is
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
if window_manager_runs; then
  # A virtual desktop this script set up earlier, on a display without a window manager, is not needed now.
  if "$WINE_DIR/wine64" reg query "$app_explorer" /v Desktop 2>/dev/null </dev/null | grep -q GaleMetr; then
    reg delete "$app_explorer" /v Desktop /f
  fi
else
  # Without a window manager every hide or destroy of a window costs Wine seconds: a desktop of its own for
  # galemetr.exe only, so the prefix's other programs and settings stay as they are.
  echo "run: no window manager on $DISPLAY: the monitor runs in a Wine virtual desktop"
  reg add "$app_explorer" /v Desktop /d GaleMetr /f
  reg add 'HKCU\Software\Wine\Explorer\Desktops' /v GaleMetr /d 800x600 /f
fi

if [ -n "$scenario" ]; then
  # The program reads the file through Wine: a Linux path becomes a Windows one.
  if [ -e "$scenario" ]; then scenario=$(winepath -w "$(realpath "$scenario")" 2>/dev/null); fi
  export GALEMETR_PROBE=$scenario
  echo "run: on the scenario $GALEMETR_PROBE"
fi

status=0
"$WINE_DIR/wine64" "$exe" </dev/null || status=$?
echo "run: galemetr.exe ended with status $status"
exit $status
