#!/usr/bin/env bash
# Prints the processor time the monitor costs while idle: galemetr.exe (the loop waits between samples) next
# to galemetr_polling.exe (the loop never waits), each run under Wine in Xvfb for 60 s at a sample a second,
# counting the program's process and the prefix's wineserver (utime + stime from /proc/<pid>/stat).
#   scripts/cpu-benchmark.sh [build-dir] [seconds]     (default build/win, 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/win}")
seconds=${2:-60}
settle=5   # start-up (prefix, desktop, first sample) is left out of the measurement
session_tool=$top/cmake/wine/session.sh
template=$build/wine/template
ticks_per_second=$(getconf CLK_TCK)

for exe in galemetr.exe galemetr_polling.exe; do
  [ -f "$build/bin/$exe" ] || { echo "cpu-benchmark: $build/bin/$exe is not built" >&2; exit 1; }
done

session=
cleanup() {
  if [ -n "$session" ]; then
    "$session_tool" stop "$session" >/dev/null 2>&1 || true
    rm -rf "$session"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The processes whose environment names the prefix and whose command line contains the word.
prefix_processes() {
  local prefix=$1 word=$2 dir
  for dir in /proc/[0-9]*; do
    { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    { tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null | grep -qF -- "$word" || continue
    echo "${dir#/proc/}"
  done
}

# utime + stime of the processes, in clock ticks; a process that has gone counts 0.
cpu_ticks() {
  local total=0 pid
  local -a fields
  for pid in "$@"; do
    # The fields after the command name, which may hold blanks, start after its closing parenthesis; utime
    # and stime are the 14th and 15th fields of the whole line.
    read -r -a fields < <({ sed 's/.*) //' "/proc/$pid/stat"; } 2>/dev/null) || continue
    [ "${#fields[@]}" -gt 12 ] || continue
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}

# Runs one program for the measured time; sets measured_program and measured_server (clock ticks).
measure() {
  local exe=$1 prefix display program_pids server_pids p0 s0 p1 s1
  session=$(mktemp -d /tmp/galemetr-bench.XXXXXX)
  "$session_tool" start "$session" "$template" >/dev/null
  prefix=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
  display=$(sed -n 's/^DISPLAY=//p' "$session/env")
  mkdir -p "$session/ini"
  printf '[GaleMetr]\r\nTest Seconds=1\r\n' >"$session/ini/GUSTVANE.INI"
  WINEPREFIX=$prefix DISPLAY=$display WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    GALEMETR_INI="Z:${session//\//\\}\\ini\\GUSTVANE.INI" \
    /usr/lib/wine/wine64 "$build/bin/$exe" </dev/null >"$session/program.log" 2>&1 &
  for _ in $(seq 1 200); do
    program_pids=$(prefix_processes "$prefix" "$exe")
    [ -n "$program_pids" ] && break
    sleep 0.1
  done
  [ -n "$program_pids" ] || { echo "cpu-benchmark: $exe did not start" >&2; exit 1; }
  server_pids=$(prefix_processes "$prefix" wineserver)
  sleep "$settle"
  p0=$(cpu_ticks $program_pids); s0=$(cpu_ticks $server_pids)
  sleep "$seconds"
  p1=$(cpu_ticks $program_pids); s1=$(cpu_ticks $server_pids)
  grep -q 'Test Seconds=1' "$session/ini/GUSTVANE.INI" || { echo "cpu-benchmark: settings not read" >&2; exit 1; }
  cleanup
  session=
  measured_program=$((p1 - p0))
  measured_server=$((s1 - s0))
}

seconds_of() { awk -v t="$1" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }'; }

echo "cpu-benchmark: ${seconds} s per program, Test Seconds=1, host probe, Wine in Xvfb"
measure galemetr.exe
wait_program=$measured_program wait_server=$measured_server
measure galemetr_polling.exe
poll_program=$measured_program poll_server=$measured_server
wait_total=$((wait_program + wait_server))
poll_total=$((poll_program + poll_server))

printf '%-22s %12s %12s %12s %10s\n' program "process s" "wineserver s" "together s" "% of core"
for row in "galemetr.exe $wait_program $wait_server $wait_total" \
           "galemetr_polling.exe $poll_program $poll_server $poll_total"; do
  set -- $row
  printf '%-22s %12s %12s %12s %10s\n' "$1" "$(seconds_of "$2")" "$(seconds_of "$3")" "$(seconds_of "$4")" \
    "$(awk -v t="$4" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
done
awk -v w="$wait_total" -v p="$poll_total" 'BEGIN {
  if (w == 0) printf "ratio polling / waiting: more than %d (the waiting loop used less than one clock tick)\n", p;
  else printf "ratio polling / waiting: %.1f\n", p / w }'
