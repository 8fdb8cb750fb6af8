#!/usr/bin/env bash
# Checks the download scripts/package.sh made: the zip holds exactly the program, its help, README.TXT and
# LICENSE.TXT in one folder; the texts have Windows line ends; the help is the source's; the program carries no
# debugging information; and the program from the zip starts under Wine, shows its window, and ends with status 0
# when closed, having written its settings file.
#   scripts/check-package.sh [zip] [build-dir]     (default: the zip package.sh makes; build/win)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(GaleMetr VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=GaleMetr-$version
zip=$(realpath -m "${1:-$top/build/package/$name-win64.zip}")
build=$(realpath -m "${2:-$top/build/win}")
session_tool=$top/cmake/wine/session.sh
fail() { echo "check-package: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "$zip is not made (run scripts/package.sh)"
# The picture taker closes the program from the zip; in the default tree it is built here when it is missing (a
# fresh clone has only the release build that package.sh made).
if [ ! -f "$build/bin/window_snapshot.exe" ]; then
  [ "$build" = "$(realpath -m "$top/build/win")" ] || fail "$build/bin/window_snapshot.exe is not built (build it with: cmake --build $build --target window_snapshot)"
  echo "check-package: building the picture taker window_snapshot.exe in build/win"
  "$top/scripts/build.sh" program >/dev/null
fi

work=$(mktemp -d /tmp/galemetr-package.XXXXXX)
cleanup() {
  "$session_tool" stop "$work/session" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 - "$zip" "$name" "$work" "$top/help/GALEMETR.HTM" <<'PY'
import sys, zipfile
zip_path, name, work, help_page = sys.argv[1:]
expected = {f"{name}/{file}" for file in ("galemetr.exe", "galemetrc.exe", "GALEMETR.HTM", "README.TXT", "LICENSE.TXT")}
with zipfile.ZipFile(zip_path) as archive:
    names = set(archive.namelist())
    if names != expected:
        sys.exit(f"check-package: the zip holds {sorted(names)}, not {sorted(expected)}")
    archive.extractall(work)
for text in ("README.TXT", "LICENSE.TXT"):
    lines = open(f"{work}/{name}/{text}", "rb").read().split(b"\n")
    if lines[-1] != b"" or any(not line.endswith(b"\r") for line in lines[:-1]):
        sys.exit(f"check-package: {text} has a line that does not end with CR LF")
if open(f"{work}/{name}/GALEMETR.HTM", "rb").read() != open(help_page, "rb").read():
    sys.exit("check-package: GALEMETR.HTM is not help/GALEMETR.HTM")
PY
exe=$work/$name/galemetr.exe
sections=$(x86_64-w64-mingw32-objdump -h "$exe") || fail "galemetr.exe is no Windows program"
! grep -q '\.debug' <<<"$sections" || fail "galemetr.exe carries debugging information"

"$session_tool" start "$work/session" "$build/wine/template" >/dev/null
WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$work/session/env")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/session/env")
export WINEPREFIX DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
printf '[GaleMetr]\r\nStart Iconic=0\r\nAlarm Enabled=0\r\n' >"$work/GUSTVANE.INI"
GALEMETR_INI="Z:${work//\//\\}\\GUSTVANE.INI" /usr/lib/wine/wine64 "$exe" </dev/null >"$work/program.log" 2>&1 &
program=$!
/usr/lib/wine/wine64 "$build/bin/window_snapshot.exe" close "GVT 1.3" </dev/null >/dev/null 2>&1 ||
  fail "galemetr.exe from the zip showed no window \"GVT 1.3\" that closed ($(cat "$work/program.log"))"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "galemetr.exe from the zip ended with status $status"
grep -q '^Test Seconds=2' "$work/GUSTVANE.INI" || fail "galemetr.exe from the zip wrote no settings"
echo "check-package: $zip holds $name/{galemetr.exe,galemetrc.exe,GALEMETR.HTM,README.TXT,LICENSE.TXT}; the program starts"
