#!/usr/bin/env bash
# Makes the download for Windows users: build/package/GaleMetr-<version>-win64.zip, from a release build of its
# own (build/release), holding the stripped galemetr.exe, its help page GALEMETR.HTM, README.TXT and LICENSE.TXT
# (both with Windows line ends) in one folder GaleMetr-<version>. Prints the zip's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GALEMETR_JOBS:-$(nproc)}
version=$(sed -n 's/^project(GaleMetr VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no project VERSION in CMakeLists.txt" >&2; exit 1; }
name=GaleMetr-$version
release=$top/build/release
out=$top/build/package
stage=$out/$name

"$top/scripts/setup-machine.sh" >/dev/null
cmake -S "$top" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$release" -j "$jobs" --target galemetr galemetrc galemetr_help

rm -rf "$stage" "$out/$name-win64.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/galemetr.exe" "$release/bin/galemetr.exe"
x86_64-w64-mingw32-strip -o "$stage/galemetrc.exe" "$release/bin/galemetrc.exe"
cp "$release/bin/GALEMETR.HTM" "$stage/"
sed 's/$/\r/' "$top/LICENSE" >"$stage/LICENSE.TXT"
sed 's/$/\r/' >"$stage/README.TXT" <<TEXT
GaleMetr $version for Windows 10 and 11 (64-bit)

GaleMetr watches the resources a Windows session can run short of - free memory
and the GDI and USER objects the session may still make - and warns before they
run out: a bar and a read-out for each, a bell and a beep when one crosses its
threshold, and a history of the last 300 samples.

Installing: none. Put the folder anywhere (it needs no administrator rights) and
start galemetr.exe; keep GALEMETR.HTM beside it, it is the help that the Help
button opens in your browser (without one, in a window of the program's own).
To remove the program, delete the folder and, if you like, its settings.

The monitor starts minimised: restore it from the taskbar, where its window is
called "GVT 1.3". Quit ends it.

On Linux, under Wine: in a desktop session (with a window manager) run
    wine galemetr.exe
and restore "GVT 1.3" from your taskbar. On a bare X display (no window manager)
give it a Wine desktop of its own, or it starts as a caption bar nobody sees:
    wine explorer /desktop=GaleMetr,800x600 galemetr.exe
and click the restore button of the "GVT 1.3" bar at the bottom left of it.
Wine's package keeps its own fonts where Wine does not look; without them the
caption buttons show letters. Copy them into the prefix once:
    cp -n /usr/share/wine/fonts/* ~/.wine/drive_c/windows/Fonts/

Settings: %APPDATA%\\GaleMetr\\GUSTVANE.INI, made at the first start and edited
through the Options dialog. The environment variable GALEMETR_INI may name
another file.

Files:
  galemetr.exe   the program
  galemetrc.exe  the same for consoles: galemetrc --check prints one line for a
                 monitoring agent and exits with its status (--help lists all)
  GALEMETR.HTM   its help
  README.TXT     this text
  LICENSE.TXT    the MIT licence
TEXT

python3 - "$out/$name-win64.zip" "$out" "$name" <<'PY'
import os, sys, zipfile
zip_path, root, name = sys.argv[1:]
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for file in sorted(os.listdir(os.path.join(root, name))):
        archive.write(os.path.join(root, name, file), f"{name}/{file}")
PY
echo "package: $out/$name-win64.zip ($(stat -c %s "$out/$name-win64.zip") bytes)"
