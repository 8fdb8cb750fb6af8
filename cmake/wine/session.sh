#!/usr/bin/env bash
# Starts or stops one Wine test session: an Xvfb display, a throw-away WINEPREFIX copied from a prepared
# template, and one persistent wineserver that every test process of the run shares.
#   session.sh start <session-dir> <template-dir> [dpi]
#                                       (the prefix's one system DPI, HKCU\Control Panel\Desktop\LogPixels,
#                                        96 unless given)
#   session.sh stop  <session-dir>     (ends the wineserver and the display, removes the prefix)
set -euo pipefail

WINE_DIR=/usr/lib/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

die() { echo "wine session: $*" >&2; exit 1; }

start_xvfb() {
  local session=$1 factor=$2 fdfile
  fdfile=$session/display
  rm -f "$fdfile"
  # -displayfd lets Xvfb pick a free display and tell us which.
  Xvfb -displayfd 3 -screen 0 "$((1280 * factor))x$((1024 * factor))x24" -nolisten tcp -noreset 3>"$fdfile" >"$session/xvfb.log" 2>&1 &
  echo $! >"$session/xvfb.pid"
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  [ -s "$fdfile" ] || die "Xvfb did not start (see $session/xvfb.log)"
  echo ":$(tr -d '[:space:]' <"$fdfile")"
}

reg_add() {
  "$WINE_DIR/wine64" reg add "$1" /v "$2" /t "${4:-REG_SZ}" /d "$3" /f >/dev/null 2>&1 </dev/null
}

# Makes a new prefix. Seen once on a brand-new machine: the very first wineboot of the machine failed within
# 3 s, and the next one a few seconds later succeeded; so a failure is tried once more, and its output kept.
boot_prefix() {
  local template=$1 log=$1.wineboot.log attempt
  for attempt in 1 2; do
    rm -rf "$template"
    mkdir -p "$template"
    if WINEPREFIX=$template "$WINE_DIR/wine64" wineboot -i >"$log" 2>&1 </dev/null; then
      rm -f "$log"
      return
    fi
    echo "wine session: wineboot failed (attempt $attempt of 2; its output: $log)" >&2
    WINEPREFIX=$template "$WINE_DIR/wineserver" -k </dev/null >/dev/null 2>&1 || true
  done
  tail -n 20 "$log" >&2
  die "wineboot failed"
}

make_template() {
  local template=$1 stamp
  # Wine keeps what it found of the machine's fonts in the prefix: a template made before fonts were added or
  # removed would go on drawing with the old ones, so the machine's list of fonts is part of the stamp.
  local fonts
  fonts=$({ fc-list 2>/dev/null || true; } | sort | md5sum | cut -c1-32)
  stamp="$("$WINE_DIR/wine64" --version) fonts virtual-desktop no-crash-dialog 2 $fonts"
  if [ -f "$template/.stamp" ] && [ "$(cat "$template/.stamp")" = "$stamp" ]; then
    return
  fi
  boot_prefix "$template"
  # Wine's own fonts are not found from the package; without them System, MS Sans Serif and Helv are wrong.
  cp /usr/share/wine/fonts/* "$template/drive_c/windows/Fonts/"
  # Wine's virtual desktop: without a window manager every hide or destroy of a window costs seconds, and
  # the desktop keeps the program's own exit status.
  WINEPREFIX=$template reg_add 'HKCU\Software\Wine\Explorer' Desktop Default
  WINEPREFIX=$template reg_add 'HKCU\Software\Wine\Explorer\Desktops' Default 1024x768
  # A crashing test program must end, not wait in the debugger's dialog for an answer nobody gives.
  WINEPREFIX=$template reg_add 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0 REG_DWORD
  WINEPREFIX=$template "$WINE_DIR/wineserver" -w </dev/null >/dev/null 2>&1
  echo "$stamp" >"$template/.stamp"
}

start() {
  local session=$1 template=$2 dpi=${3:-} display factor=1
  # The program's whole factor at that DPI: the display and the Wine desktop grow by it, so that its windows fit.
  [ -n "$dpi" ] && factor=$(((dpi + 48) / 96))
  [ "$factor" -ge 1 ] || factor=1
  stop "$session" 2>/dev/null || true
  mkdir -p "$session"
  display=$(start_xvfb "$session" "$factor")
  export DISPLAY=$display
  make_template "$template"
  rm -rf "$session/prefix"
  cp -a "$template" "$session/prefix"
  export WINEPREFIX=$session/prefix
  "$WINE_DIR/wineserver" -p </dev/null >/dev/null 2>&1
  # Wine has one DPI for the whole system. Measured under Wine 8: a LogPixels written while the server runs
  # holds for every program started after it, but the desktop keeps the size it was made with when the server
  # started; so both are written and the server is started again.
  if [ -n "$dpi" ]; then
    reg_add 'HKCU\Control Panel\Desktop' LogPixels "$dpi" REG_DWORD || die "cannot set LogPixels to $dpi"
    reg_add 'HKCU\Software\Wine\Explorer\Desktops' Default "$((1024 * factor))x$((768 * factor))" ||
      die "cannot size the Wine desktop"
    "$WINE_DIR/wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$WINE_DIR/wineserver" -w </dev/null >/dev/null 2>&1 || true
    "$WINE_DIR/wineserver" -p </dev/null >/dev/null 2>&1
  fi
  cat >"$session/env" <<ENV
WINEPREFIX=$WINEPREFIX
DISPLAY=$DISPLAY
ENV
  echo "wine session ready: WINEPREFIX=$WINEPREFIX DISPLAY=$DISPLAY"
}

stop() {
  local session=$1
  if [ -f "$session/env" ]; then
    # shellcheck disable=SC1091
    WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env") "$WINE_DIR/wineserver" -k 2>/dev/null || true
    WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$session/env") "$WINE_DIR/wineserver" -w 2>/dev/null || true
    rm -f "$session/env"
  fi
  if [ -f "$session/xvfb.pid" ]; then
    kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true
    rm -f "$session/xvfb.pid"
  fi
  # The prefix is a throw-away copy of the template (about 700 MB); the template stays for the next run.
  rm -rf "$session/prefix"
}

# Full paths: the prefix is made and used from other working folders (wineboot runs in the prefix's own).
full_path() { mkdir -p "$1" && (cd "$1" && pwd); }

case "${1:-}" in
  start) [ $# -ge 3 ] && [ $# -le 4 ] || die "usage: session.sh start <session-dir> <template-dir> [dpi]"
    start "$(full_path "$2")" "$(full_path "$3")" "${4:-}" ;;
  stop) [ $# -eq 2 ] || die "usage: session.sh stop <session-dir>"
    [ -d "$2" ] && stop "$(cd "$2" && pwd)"; echo "wine session stopped" ;;
  *) die "usage: session.sh start|stop ..." ;;
esac
