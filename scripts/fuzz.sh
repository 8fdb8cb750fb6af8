#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang, in build/fuzz) and runs each one: for SECONDS seconds when
# given, else for a bounded number of inputs that takes a few seconds. New inputs found go to build/fuzz/corpus,
# never into the seed corpus in fuzz/corpus; an input that fails is kept as build/fuzz/artifacts/<target>-*.
#   fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/fuzz
seconds=${1:-}
if [ -n "$seconds" ] && ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz.sh [SECONDS]" >&2
  exit 2
fi

cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j 8

# Each target with its bounded count: the settings file target saves a real file at every input, so it is slower.
targets=("profile_text 20000" "settings_file 2000" "scenario 20000" "exposition_text 20000")
status=0
mkdir -p "$build/artifacts"
for entry in "${targets[@]}"; do
  read -r target runs <<<"$entry"
  mkdir -p "$build/corpus/$target"
  if [ -n "$seconds" ]; then limit=(-max_total_time="$seconds"); else limit=(-runs="$runs"); fi
  log=$build/$target.log
  if "$build/bin/${target}_fuzz" "${limit[@]}" -max_len=4096 -artifact_prefix="$build/artifacts/$target-" \
      "$build/corpus/$target" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
  else
    status=1
    echo "fuzz $target: FAILED (log: $log)"
    grep -E 'property failed|ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
  fi
done
exit $status
