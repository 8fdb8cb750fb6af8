#!/usr/bin/env bash
# Builds galemetr.exe and starts it: on Linux under Wine, in your own Wine prefix ($WINEPREFIX, else ~/.wine).
#   scripts/run.sh [--xvfb] [--shown] [--screenshot FILE] [--dpi N] [--no-build] [scenario.scn]
#     --xvfb             a private Xvfb display of the Wine desktop's size (800 x 600, times the program's scale
#                        factor at the prefix's DPI), whatever DISPLAY holds
#     --shown            start restored, through a throw-away copy of your settings with Start Iconic=0
#     --screenshot FILE  on the private display: wait 6 s, save it as a PNG, end the monitor
#     --dpi N            set the prefix's DPI to N (96, 120, 144, 192 or 288) for this run and later ones, until
#                        set again; the display and the Wine desktop are sized for it
#     --no-build         start what build/win holds
#     -h, --help         print these lines
# A scenario file (or GALEMETR_PROBE in the environment) runs the monitor on a described machine (Windows 3.x,
# or one of today) instead of this one. Without a window manager the monitor gets a Wine virtual desktop of its own (set for
# galemetr.exe only, in the prefix's registry); with one, it runs as a normal window. Ctrl-C ends the monitor
# (and the private display) and the run with status 0. GALEMETR_BUILD_DIR names another build tree than
# build/win (then nothing is built).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
WINE_DIR=/usr/lib/wine
SCREENSHOT_DELAY=6   # s: the window, then two samples at the default interval

# The options, from the lines above (the usage line and every option under it): on standard output for --help
# (status 0), on standard error after a wrong call (status 2).
options_text() { awk 'NR > 2 && !/^#   / { exit } NR > 2 { sub(/^#   /, ""); print }' "$0"; }
usage() { echo "run: $1" >&2; options_text >&2; exit 2; }
say() { echo "run: $*"; }
fail() { echo "run: $*" >&2; exit 1; }

use_xvfb=0
build=1
shown=0
screenshot=
wanted_dpi=
scenario=${GALEMETR_PROBE:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --xvfb) use_xvfb=1 ;;
    --shown) shown=1 ;;
    --screenshot)
      [ $# -ge 2 ] || usage "--screenshot needs the name of the picture to write"
      screenshot=$(realpath -m "$2"); use_xvfb=1; shift ;;
    --dpi)
      [ $# -ge 2 ] || usage "--dpi needs a DPI: 96, 120, 144, 192 or 288"
      [[ $2 =~ ^(96|120|144|192|288)$ ]] || usage "--dpi $2: the DPI is one of 96, 120, 144, 192 and 288"
      wanted_dpi=$2; shift ;;
    --no-build) build=0 ;;
    -h | --help) options_text; exit 0 ;;
    -*) usage "unknown option $1" ;;
    *) scenario=$1 ;;
  esac
  shift
done
if [ -n "$scenario" ] && [ -e "$scenario" ]; then scenario=$(realpath "$scenario"); fi
# A scenario named by a Linux path is checked now, before a display, a build or Wine is started for it; a Windows
# path (a drive letter or a backslash) is left to the program, which reads it through Wine.
if [ -n "$scenario" ] && ! [[ $scenario =~ ^[A-Za-z]: || $scenario == *\\* ]]; then
  [ -f "$scenario" ] && [ -r "$scenario" ] || { echo "run: the scenario file $scenario cannot be read" >&2; exit 2; }
fi

# ---- The display, checked before anything is installed or built.

# Whether an X server answers on the display: xdpyinfo when it is installed, else its local socket or TCP port.
display_answers() {
  local display=$1 number host
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo -display "$display" >/dev/null 2>&1
    return
  fi
  host=${display%%:*}
  number=${display#*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [ -z "$host" ] || [ "$host" = unix ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
  else
    (exec 3<>"/dev/tcp/$host/$((6000 + number))") 2>/dev/null
  fi
}

check_display() {
  if [ "$use_xvfb" -eq 1 ] || [ "$on_linux" -eq 0 ]; then return; fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "run: no X display (DISPLAY is not set). Start the monitor from a desktop session, or run" >&2
    echo "     scripts/run.sh --xvfb to show it on a private Xvfb display (add --screenshot FILE to see it)." >&2
    exit 2
  fi
  if ! display_answers "$DISPLAY"; then
    echo "run: the X display $DISPLAY (from DISPLAY) does not answer: no X server runs there, or it refuses" >&2
    echo "     you. Set DISPLAY to the display of your desktop session (echo \$DISPLAY in its terminal), or run" >&2
    echo "     scripts/run.sh --xvfb for a private display." >&2
    exit 2
  fi
}

on_linux=0
[ "$(uname -s)" != "Linux" ] || on_linux=1
check_display
build_dir=${GALEMETR_BUILD_DIR:-}
[ -z "$build_dir" ] || build=0
if [ "$build" -eq 1 ]; then
  "$top/scripts/setup-machine.sh"
  check_display  # again, now that xdpyinfo is installed
  "$top/scripts/build.sh" program
fi
build_dir=${build_dir:-$top/build/win}
exe=$build_dir/bin/galemetr.exe
snapshot_exe=$build_dir/bin/window_snapshot.exe
[ -f "$exe" ] || fail "$exe is not built (run scripts/build.sh program)"
say "$exe"

if [ "$on_linux" -eq 0 ]; then exec "$exe"; fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
wine() { "$WINE_DIR/wine64" "$@" </dev/null; }
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/galemetr-run.XXXXXX")

# The prefix's one system DPI (HKCU\Control Panel\Desktop LogPixels, 96 unless set, as winecfg sets it), read
# from its registry file: no Wine program may start before the display is chosen. The program draws at the DPI
# over 96 rounded half up, so the private display and the Wine desktop grow by that factor and a doubled
# window fits.
prefix_dpi() {
  local value
  [ -f "$WINEPREFIX/user.reg" ] || { echo 96; return; }
  value=$(awk '/^\[Control Panel\\\\Desktop\]/ { inside = 1; next } /^\[/ { inside = 0 }
    inside && /^"LogPixels"=dword:/ { sub(/^"LogPixels"=dword:/, ""); print; exit }' "$WINEPREFIX/user.reg")
  if [[ $value =~ ^[0-9a-fA-F]{1,8}$ ]] && [ $((16#$value)) -gt 0 ]; then echo $((16#$value)); else echo 96; fi
}
dpi=$(prefix_dpi)
prefix_had_dpi=$dpi
# With --dpi the run is sized for the DPI asked for; it is written into the prefix once the display is chosen.
[ -z "$wanted_dpi" ] || dpi=$wanted_dpi
factor=$(((dpi + 48) / 96))
[ "$factor" -ge 1 ] || factor=1
DESKTOP_SIZE=$((800 * factor))x$((600 * factor))

# ---- The end of the run: the monitor, the output watcher, then the private display.

program_pid=
watcher_pid=
xvfb_pid=
cleanup() {
  set +e
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    # As its Quit button would; a program that does not go in 10 s is ended.
    timeout 10 "$WINE_DIR/wine64" "$snapshot_exe" close "GVT 1.3" </dev/null >/dev/null 2>&1
    timeout 10 tail --pid="$program_pid" -f /dev/null || kill "$program_pid" 2>/dev/null
  fi
  # The watcher ends by itself within a second of the program.
  [ -z "$watcher_pid" ] || wait "$watcher_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    # The prefix's wineserver and Wine's desktop end a few seconds after the last program; the display goes after
    # them, so that nothing is cut off from it.
    timeout 20 "$WINE_DIR/wineserver" -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    timeout 5 tail --pid="$xvfb_pid" -f /dev/null || true
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT
interrupted=0
trap 'interrupted=1' INT TERM

# ---- The private display: its own session, so that Ctrl-C reaches this script and not the X server.

if [ "$use_xvfb" -eq 1 ]; then
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/setup-machine.sh installs it)"
  # No pointer: it would sit in every screenshot.
  setsid Xvfb -displayfd 3 -screen 0 "${DESKTOP_SIZE}x24" -fbdir "$run_dir" -nolisten tcp -nocursor \
    3>"$run_dir/display" >"$run_dir/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$run_dir/display" ] && break; sleep 0.1; done
  [ -s "$run_dir/display" ] || fail "Xvfb did not start: $(cat "$run_dir/xvfb.log")"
  export DISPLAY=":$(tr -d '[:space:]' <"$run_dir/display")"
  say "on the private display $DISPLAY (${DESKTOP_SIZE/x/ x }); nobody sees it"
fi

# ---- What the run changes in the prefix: made once, Wine's fonts added, a desktop for galemetr.exe.

if [ ! -d "$WINEPREFIX/drive_c" ]; then
  say "making the Wine prefix $WINEPREFIX (once, 10 to 20 s)"
  wine wineboot -i >/dev/null 2>&1
fi
# Wine's own fonts are not found from the package; without them System and the caption glyphs come out wrong.
# Only fonts the prefix lacks are added.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ -d "$fonts" ] && [ -d /usr/share/wine/fonts ]; then
  added=$(cp -n -v /usr/share/wine/fonts/* "$fonts/" 2>/dev/null | wc -l) || true
  [ "${added:-0}" -eq 0 ] || say "added Wine's own fonts ($added files) to $fonts"
fi

reg() { wine reg "$@" >/dev/null 2>&1; }
# --dpi: the prefix's one system DPI, kept for later runs. Measured under Wine 8: a LogPixels written while the
# wineserver runs holds for programs started after it, but a desktop keeps the size it was made with; so the
# server is let end before the monitor starts (below).
dpi_changed=0
if [ -n "$wanted_dpi" ] && [ "$wanted_dpi" != "$prefix_had_dpi" ]; then
  reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$wanted_dpi" /f ||
    fail "could not set the prefix's DPI (LogPixels) to $wanted_dpi"
  dpi_changed=1
  say "set $WINEPREFIX to $wanted_dpi DPI (HKCU\Control Panel\Desktop LogPixels, was $prefix_had_dpi): it holds for"
  say "    later runs too, until scripts/run.sh --dpi sets another or winecfg's Graphics tab changes it"
fi
# The picture taker, which closes the monitor and its message boxes, must share its desktop to find its windows.
app_explorers=('HKCU\Software\Wine\AppDefaults\galemetr.exe\Explorer'
  'HKCU\Software\Wine\AppDefaults\window_snapshot.exe\Explorer')
has_own_desktop() {
  local key
  for key in "${app_explorers[@]}"; do
    wine reg query "$key" /v Desktop 2>/dev/null | grep -q GaleMetr || return 1
  done
}
# Whether a window manager runs on the display (it names its check window on the root window).
window_manager_runs() {
  command -v xprop >/dev/null || return 0  # cannot tell: leave the display as it is
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
if window_manager_runs; then
  # A virtual desktop this script set up earlier, on a display without a window manager, is not needed now.
  if has_own_desktop; then
    for key in "${app_explorers[@]}"; do reg delete "$key" /v Desktop /f; done
    say "a window manager runs on $DISPLAY: removed galemetr.exe's own Wine desktop from $WINEPREFIX"
  fi
else
  # Without a window manager every hide or destroy of a window costs Wine seconds: a desktop of its own for
  # galemetr.exe only, so the prefix's other programs and settings stay as they are.
  if ! has_own_desktop; then
    for key in "${app_explorers[@]}"; do reg add "$key" /v Desktop /d GaleMetr /f; done
    reg add 'HKCU\Software\Wine\Explorer\Desktops' /v GaleMetr /d "$DESKTOP_SIZE" /f
    say "no window manager on $DISPLAY: galemetr.exe gets a Wine desktop of its own ($DESKTOP_SIZE), set in"
    say "    $WINEPREFIX for it and its picture taker only (HKCU\\Software\\Wine\\AppDefaults)"
  elif ! wine reg query 'HKCU\Software\Wine\Explorer\Desktops' /v GaleMetr 2>/dev/null | grep -q "$DESKTOP_SIZE"; then
    reg add 'HKCU\Software\Wine\Explorer\Desktops' /v GaleMetr /d "$DESKTOP_SIZE" /f
    say "the prefix is at $dpi DPI: galemetr.exe's Wine desktop is now $DESKTOP_SIZE"
  fi
fi

# A new DPI reaches the monitor's desktop through a wineserver started after it was written.
if [ "$dpi_changed" -eq 1 ]; then timeout 30 "$WINE_DIR/wineserver" -w 2>/dev/null || true; fi

# ---- The settings: the user's own, or a throw-away copy that starts restored.

windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
settings_file() {
  if [ -n "${GALEMETR_INI:-}" ]; then
    winepath -u "$GALEMETR_INI" 2>/dev/null </dev/null
  else
    echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/GaleMetr/GUSTVANE.INI"
  fi
}
# A settings file's lines as UTF-8 without a byte order mark or CRs (the program also reads UTF-16 LE files).
settings_text() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$1"
  else
    sed '1s/^\xEF\xBB\xBF//' "$1"
  fi | tr -d '\r'
}
# The [GaleMetr] section's value of a key (in lower case) as a digit string; empty when the file or the key is
# missing.
setting_in() {
  [ -f "$1" ] || return 0
  settings_text "$1" | awk -F= -v key="$2" 'tolower($0) ~ /^\[/ { inside = (tolower($0) ~ /^\[galemetr\]/); next }
    inside && tolower($1) ~ ("^" key "[ \t]*$") { sub(/^[ \t]*/, "", $2); print $2 + 0; exit }'
}
start_iconic_in() { setting_in "$1" "start iconic"; }
# A copy of the file with Start Iconic=0 in its [GaleMetr] section, every other line as it is (in UTF-8).
copy_restored() {
  if [ ! -f "$1" ]; then printf '[GaleMetr]\r\nStart Iconic=0\r\n'; return; fi
  settings_text "$1" | awk '
    /^\[/ { if (inside && !done) { print "Start Iconic=0"; done = 1 }
            inside = (tolower($0) ~ /^\[galemetr\]/); print; next }
    inside && tolower($0) ~ /^start iconic[ \t]*=/ { if (!done) print "Start Iconic=0"; done = 1; next }
    { print }
    END { if (!done) { if (!inside) print "[GaleMetr]"; print "Start Iconic=0" } }' | sed 's/$/\r/'
}

# Whether the run watches a described Windows 3.x machine, which had no notification area: a scenario file
# without a [host] section (a machine of today has one).
describes_windows3() {
  [ -n "$scenario" ] || return 1
  [ -f "$scenario" ] || return 0
  ! grep -qi '^[[:space:]]*\[host\]' "$scenario"
}

settings=$(settings_file)
if [ "$shown" -eq 1 ]; then
  copy_restored "$settings" >"$run_dir/GUSTVANE.INI"
  export GALEMETR_INI
  GALEMETR_INI=$(windows_path "$run_dir/GUSTVANE.INI")
  say "--shown: the monitor reads a throw-away copy of your settings with Start Iconic=0; what you change in"
  say "    Options during this run is not kept, and your own file is not changed: $settings"
elif [ "$(start_iconic_in "$settings")" != 0 ]; then
  if ! describes_windows3 && [ "$(setting_in "$settings" "tray icon")" != 0 ]; then
    say "the monitor starts minimised (Start Iconic=1) into the notification area: its icon with the live figure at"
    say "    the right end of the Wine desktop's taskbar (or your desktop's tray, or Wine's own tray window). Click it"
    say "    to see the window, right-click it for the commands; --shown starts it restored."
  else
    say "the monitor starts minimised (Start Iconic=1): a small caption bar at the bottom left of the Wine desktop,"
    say "    or an entry in your taskbar. Click its restore button (or double-click the caption) to see the window;"
    say "    --shown starts it restored."
  fi
fi

if [ -n "$scenario" ]; then
  # The program reads the file through Wine: a Linux path becomes a Windows one.
  if [ -e "$scenario" ]; then scenario=$(windows_path "$scenario"); fi
  export GALEMETR_PROBE=$scenario
  say "on the scenario $GALEMETR_PROBE"
fi

# ---- The run. The program's output goes to a file (Wine's helper processes inherit it and outlive the program);
# a watcher copies the program's own lines ("galemetr: ...") and Wine's ("wine: ...") to the terminal, not what
# the programs Wine starts for it say (a Linux browser and its helpers write to the same file). Where nobody sees
# the display, a message box is answered as OK would.

: >"$run_dir/output"
setsid "$WINE_DIR/wine64" "$exe" </dev/null >"$run_dir/output" 2>&1 &
program_pid=$!
(
  tail -n +1 -f --pid="$program_pid" "$run_dir/output" 2>/dev/null | while IFS= read -r line; do
    [[ $line == "galemetr: "* || $line == "wine: "* ]] || continue
    echo "$line" >&2
    if [ "$use_xvfb" -eq 1 ] && [[ $line == "galemetr: Error: "* ]]; then
      say "nobody sees the private display: its message box is answered with OK"
      "$WINE_DIR/wine64" "$snapshot_exe" close Error </dev/null >/dev/null 2>&1 || true
    fi
  done
) &
watcher_pid=$!
say "started; Ctrl-C (or the Quit button) ends it"

if [ -n "$screenshot" ]; then
  for _ in $(seq 1 "$SCREENSHOT_DELAY"); do
    [ "$interrupted" -eq 0 ] && kill -0 "$program_pid" 2>/dev/null || break
    sleep 1
  done
  if [ "$interrupted" -eq 0 ] && kill -0 "$program_pid" 2>/dev/null; then
    mkdir -p "$(dirname "$screenshot")"
    python3 "$top/tools/xwd_to_png.py" "$run_dir/Xvfb_screen0" "$screenshot" || fail "no screenshot"
    say "saved the private display (${DESKTOP_SIZE/x/ x }) as $screenshot"
    interrupted=1  # the monitor has done its job: end it as Ctrl-C would
  fi
fi

status=0
# A trapped signal ends the wait early (the program still runs); the monitor is then closed by cleanup.
until [ "$interrupted" -eq 1 ]; do
  if wait "$program_pid"; then status=0; else status=$?; fi
  kill -0 "$program_pid" 2>/dev/null || break
done
if [ "$interrupted" -eq 1 ]; then
  cleanup
  trap - EXIT
  say "stopped: the monitor${xvfb_pid:+ and the private display} ended"
  exit 0
fi
sleep 0.2  # the watcher's last lines
say "galemetr.exe ended with status $status$([ "$status" -ne 1 ] || echo ' (it could not use its scenario file)')"
exit "$status"
