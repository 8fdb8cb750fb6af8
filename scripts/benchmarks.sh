#!/usr/bin/env bash
# Builds the portable core without sanitizers (build/bench, Release) and prints the cost of a sample, of an idle
# call with nothing due, of a history append and of a history separation pass, and of a host sample's GDI and
# USER readings and of each process's history and forecast at up to 2,000 processes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-machine.sh"
cmake -S "$top" -B "$top/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/bench" --target core_benchmarks -j "$(nproc)"
exec "$top/build/bench/bin/core_benchmarks" "$@"
