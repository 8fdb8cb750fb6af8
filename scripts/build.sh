#!/usr/bin/env bash
# Configures and builds both trees: build/native (the portable core and its tests, with sanitizers) and
# build/win (galemetr.exe and the Windows tests, cross-compiled with mingw-w64).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

cmake -S "$top" -B "$top/build/native" -G Ninja -DGALEMETR_SANITIZE=ON >/dev/null
cmake --build "$top/build/native" -j "$jobs"

cmake -S "$top" -B "$top/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$top/build/win" -j "$jobs"
