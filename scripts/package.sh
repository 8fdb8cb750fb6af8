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

# Its lines (one per step, a count every 10 s while packages go in) on the terminal, as for the other scripts.
"$top/scripts/setup-machine.sh"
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

Where it starts: minimised (the Start Iconic setting, on by default) into the
notification area, the corner of the taskbar by the clock: an icon showing the
highest percentage in use. Click the icon to see the window "GVT 1.3"; right-click
it for the commands (About, Help, History, Options, Quit). Minimise the window and
it goes back there. With Tray Icon=0 in the settings (or the window's system menu
item "Tray Icon" unchecked) it starts as a minimised window on the taskbar; with
Start Iconic=0 it starts shown. Quit ends it.

On Linux, under Wine: in a desktop session (with a window manager) run
    wine galemetr.exe
and click its icon in your desktop's tray (or in Wine's own small tray window,
where your desktop has no tray). On a bare X display (no window manager) give it
a Wine desktop of its own:
    wine explorer /desktop=GaleMetr,800x600 galemetr.exe
Its icon stands at the right end of that desktop's taskbar, at the bottom: click
it. (With Tray Icon=0 the minimised window is a caption bar at the bottom left of
the desktop: click its restore button.)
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
