#!/usr/bin/env bash
# Prints the processor time the monitor costs while idle, in CPU seconds per minute, next to a floor program (a
# shown window with a 1 s timer and a waiting loop: the least any window costs under Wine). Every row runs at the
# same time, each in a Wine prefix and Xvfb display of its own, and counts every process of its prefix: the
# program, its wineserver and the prefix's helpers (utime + stime from /proc/<pid>/stat).
#   scripts/cpu-benchmark.sh [build-dir] [seconds]     (default build/win, 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/win}")
seconds=${2:-60}
settle=8   # start-up (prefix, desktop, first sample) is left out of the measurement
session_tool=$top/cmake/wine/session.sh
template=$build/wine/template
ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/galemetr-bench.XXXXXX)

# name | program | settings file ("-" for none: the program writes its defaults; METRICS stands for the row's
# own metrics folder) | what the row shows
rows=(
  "floor|idle_floor.exe|-|a shown window, 1 s timer, waiting loop"
  "shown|galemetr.exe|Test Seconds=1;Start Iconic=0|shown, 1 s, Float on Top 1"
  "minimised|galemetr.exe|Test Seconds=1;Tray Icon=0|minimised to the taskbar, 1 s, Wave Logo 1"
  "tray|galemetr.exe|Test Seconds=1|minimised to the notification area, 1 s"
  "metrics|galemetr.exe|Test Seconds=1;Metrics Folder=METRICS|the same with the metrics file"
  "defaults|galemetr.exe|-|the defaults: in the notification area, 2 s"
  "minute|galemetr.exe|Test Seconds=60|in the notification area, 60 s"
  "zero|galemetr.exe|Test Seconds=0|in the notification area, Test Seconds 0 (1 s)"
)

for exe in galemetr.exe idle_floor.exe; do
  [ -f "$build/bin/$exe" ] || { echo "cpu-benchmark: $build/bin/$exe is not built" >&2; exit 1; }
done

cleanup() {
  local session
  for session in "$work"/*/; do
    [ -d "$session" ] && "$session_tool" stop "$session" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Every process whose environment names the prefix.
prefix_processes() {
  local prefix=$1 dir
  for dir in /proc/[0-9]*; do
    { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    echo "${dir#/proc/}"
  done
}

# Whether a process of the prefix runs the program.
is_running() {
  local pid
  for pid in $(prefix_processes "$1"); do
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$2" && return 0
  done
  return 1
}

# "pid ticks name" for each process, ticks being utime + stime; a process that has gone is left out.
process_ticks() {
  local pid name
  local -a fields
  for pid in "$@"; do
    # The fields after the command name, which may hold blanks, start after its closing parenthesis; utime
    # and stime are the 14th and 15th fields of the whole line.
    read -r -a fields < <({ sed 's/.*) //' "/proc/$pid/stat"; } 2>/dev/null) || continue
    [ "${#fields[@]}" -gt 12 ] || continue
    name=$(tr -d ' ' <"/proc/$pid/comm" 2>/dev/null) || name=gone
    echo "$pid $((fields[11] + fields[12])) ${name:-unnamed}"
  done
}

# Runs one row in its own session and writes the clock ticks its prefix used in the measured time.
measure_row() {
  local name=$1 exe=$2 settings=$3 session=$work/$1 prefix display ini="" started=0
  "$session_tool" start "$session" "$template" >/dev/null
  prefix=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
  display=$(sed -n 's/^DISPLAY=//p' "$session/env")
  mkdir -p "$session/ini" "$session/metrics"
  settings=${settings//METRICS/Z:${session//\//\\}\\metrics}
  if [ "$settings" != "-" ]; then
    { printf '[GaleMetr]\r\n'; tr ';' '\n' <<<"$settings" | sed 's/$/\r/'; } >"$session/ini/GUSTVANE.INI"
  fi
  ini="Z:${session//\//\\}\\ini\\GUSTVANE.INI"
  WINEPREFIX=$prefix DISPLAY=$display WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" GALEMETR_INI=$ini \
    /usr/lib/wine/wine64 "$build/bin/$exe" </dev/null >"$session/program.log" 2>&1 &
  for _ in $(seq 1 200); do
    if is_running "$prefix" "$exe"; then
      started=1
      break
    fi
    sleep 0.1
  done
  [ "$started" = 1 ] || { echo "cpu-benchmark: $exe did not start in row $name" >&2; echo fail >"$session/result"; return; }
  sleep "$settle"
  process_ticks $(prefix_processes "$prefix") >"$session/before"
  sleep "$seconds"
  process_ticks $(prefix_processes "$prefix") >"$session/after"
  # A process that started during the measurement counts from 0. The result: the total, then each process
  # name with what processes of that name used.
  awk 'NR == FNR { before[$1] = $2; next }
       { used = $2 - ($1 in before ? before[$1] : 0); total += used; byName[$3] += used }
       END { printf "%d", total; for (n in byName) if (byName[n] > 0) printf " %s=%d", n, byName[n]; print "" }' \
    "$session/before" "$session/after" >"$session/result"
  if [ "$exe" = galemetr.exe ] && [ ! -s "$session/ini/GUSTVANE.INI" ]; then
    echo "cpu-benchmark: row $name wrote no settings file" >&2
    echo fail >"$session/result"
  fi
  if [[ "$settings" == *"Metrics Folder"* ]] && [ ! -s "$session/metrics/galemetr.prom" ]; then
    echo "cpu-benchmark: row $name wrote no metrics file" >&2
    echo fail >"$session/result"
  fi
}

# The rows copy one ready prefix; make it first, not in one session per row at once.
"$session_tool" start "$work/prepare" "$template" >/dev/null
"$session_tool" stop "$work/prepare" >/dev/null
rm -rf "$work/prepare"

echo "cpu-benchmark: ${#rows[@]} rows side by side for $seconds s each, host probe, Wine in Xvfb"
for row in "${rows[@]}"; do
  IFS='|' read -r name exe settings _ <<<"$row"
  measure_row "$name" "$exe" "$settings" &
done
wait

floor_ticks=$(cut -d' ' -f1 "$work/floor/result")
printf '%-10s %-50s %16s %14s  %s\n' row state "CPU s per minute" "ratio to floor" "by process (CPU s per minute)"
for row in "${rows[@]}"; do
  IFS='|' read -r name _ _ state <<<"$row"
  read -r ticks parts <"$work/$name/result"
  if [ "$ticks" = fail ]; then
    printf '%-10s %-50s %16s %14s\n' "$name" "$state" failed -
    continue
  fi
  awk -v n="$name" -v s="$state" -v t="$ticks" -v f="$floor_ticks" -v hz="$ticks_per_second" -v secs="$seconds" \
    -v parts="${parts:-}" '
    BEGIN {
      scale = 60 / hz / secs
      ratio = (f > 0 && f != "fail") ? sprintf("%.2f", t / f) : "-"
      split(parts, list, " ")
      detail = ""
      for (i = 1; i in list; ++i) {
        split(list[i], pair, "=")
        detail = detail sprintf("%s%s %.3f", detail == "" ? "" : ", ", pair[1], pair[2] * scale)
      }
      printf "%-10s %-50s %16.3f %14s  %s\n", n, s, t * scale, ratio, detail
    }'
done
echo "(clock ticks of $((1000 / ticks_per_second)) ms; a longer run, e.g. 180 s, narrows the ratios)"
