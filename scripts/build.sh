#!/usr/bin/env bash
# Configures and builds the trees: build/native (the portable core and its tests, with sanitizers) and
# build/win (galemetr.exe and the Windows tests, cross-compiled with mingw-w64).
#   scripts/build.sh            both trees, everything in them
#   scripts/build.sh program    only galemetr.exe, its help page and the picture taker in build/win (what
#                               scripts/run.sh starts)
# GALEMETR_JOBS sets how many compilers run at once (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GALEMETR_JOBS:-$(nproc)}

configure_win() {
  cmake -S "$top" -B "$top/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
}

case "${1:-all}" in
  program)
    configure_win
    cmake --build "$top/build/win" -j "$jobs" --target galemetr galemetr_help window_snapshot
    ;;
  all)
    cmake -S "$top" -B "$top/build/native" -G Ninja -DGALEMETR_SANITIZE=ON >/dev/null
    cmake --build "$top/build/native" -j "$jobs"
    configure_win
    cmake --build "$top/build/win" -j "$jobs"
    ;;
  *) echo "usage: scripts/build.sh [program]" >&2; exit 2 ;;
esac
