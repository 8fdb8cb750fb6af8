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

# Seeds at the limits, too large to keep in the repository: made here at every run. A settings file of exactly
# the size limit and one byte over it; scenario files with a line of the longest length, the most lines, the
# most blocks and the most timeline steps.
make_edge_seeds() {
  local seeds=$build/seeds
  rm -rf "$seeds"
  mkdir -p "$seeds/settings_file" "$seeds/scenario"
  local head=$'[GaleMetr]\r\nTest Seconds=7\r\n[Padding]\r\n'
  for size in 1048576 1048577; do
    { printf '%s' "$head"; head -c $((size - ${#head})) /dev/zero | tr '\0' 'x'; } >"$seeds/settings_file/size-$size.ini"
  done
  local machine=$'[machine]\nversion = 0x0A03\n' timeline=$'[timeline]\nfree=1M gdi=1/0 user=2/0\n'
  { printf '%s# ' "$machine"; head -c 4094 /dev/zero | tr '\0' 'a'; printf '\n%s' "$timeline"; } \
    >"$seeds/scenario/line-4096.scn"
  { printf '%s' "$machine"; head -c 19996 /dev/zero | tr '\0' '\n'; printf '%s' "$timeline"; } \
    >"$seeds/scenario/lines-20000.scn"
  { printf '%s' "$machine"
    for handle in $(seq 1 256); do printf '[block]\nhandle = %d\nsize = 16\n' "$handle"; done
    printf '%s' "$timeline"; } >"$seeds/scenario/blocks-256.scn"
  { printf '%s[timeline]\n' "$machine"
    for _ in $(seq 1 1000); do printf 'free=1M gdi=1/0 user=2/0 repeat=10000\n'; done; } >"$seeds/scenario/steps-1000.scn"
}
make_edge_seeds

# Each target with its bounded count (the settings file target saves a real file at every input, so it is
# slower), the longest input it may make (one past the file limits of 1 MB, else a few lines) and its words.
targets=("profile_text 20000 4096" "settings_file 2000 1048577" "scenario 20000 1048577" "exposition_text 20000 4096")
status=0
mkdir -p "$build/artifacts"
for entry in "${targets[@]}"; do
  read -r target runs longest <<<"$entry"
  mkdir -p "$build/corpus/$target" "$build/seeds/$target"
  if [ -n "$seconds" ]; then limit=(-max_total_time="$seconds"); else limit=(-runs="$runs"); fi
  words=()
  [ -f "$top/fuzz/dict/$target.dict" ] && words=(-dict="$top/fuzz/dict/$target.dict")
  log=$build/$target.log
  if "$build/bin/${target}_fuzz" "${limit[@]}" -max_len="$longest" "${words[@]}" \
      -artifact_prefix="$build/artifacts/$target-" \
      "$build/corpus/$target" "$top/fuzz/corpus/$target" "$build/seeds/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
  else
    status=1
    echo "fuzz $target: FAILED (log: $log)"
    grep -E 'property failed|ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
  fi
done
exit $status
