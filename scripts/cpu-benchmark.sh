#!/usr/bin/env bash
# Prints the processor time the monitor costs while idle, in CPU seconds per minute, next to two floor programs:
# idle_floor (a shown window with a 1 s timer and a waiting loop: the least any window costs under Wine) and
# paint_floor (the same window repainting one bar-sized rectangle, 150 x 21, a second: the least a window that
# shows a changing figure costs). Every row runs at the same time, each in a Wine prefix and Xvfb display of its
# own, and counts every process of its prefix: the program, its wineserver and the prefix's helpers. Where the
# machine lets it make control groups, a row's total is the CPU time its group's accounting gives in nanoseconds
# (the wineserver is moved in, the program starts in it, so every process and thread they make counts, those
# that end included); elsewhere, and always for the share of each process, it is utime + stime of
# /proc/<pid>/stat in clock ticks, looked at every 10 s, so that a process that ends counts up to its last look.
#
#   scripts/cpu-benchmark.sh [--runs N] [--before REVISION] [--out DIR] [build-dir] [seconds]
#     build-dir   the tree whose bin/ holds the programs (default build/win)
#     seconds     the length of each run's measurement (default 60); what is divided by is the length measured
#     --runs N    N runs one after another; each row then shows the median of its N figures
#     --before REVISION
#                 builds that revision of the program beside this one (a git worktree of its own, built in
#                 build/before/<commit>, kept for the next time) and runs it too, in the same run under the same
#                 load, for each row it can run (the same state with the settings it knows; it has no
#                 notification-area icon, no metrics file and no described machine of today), and prints how much
#                 of the earlier program's CPU above the floor this one adds; the other rows say "no earlier row"
#     --out DIR   where every run's figures and the table are kept (default build/cpu-benchmark/<UTC time>)
#
# Columns: CPU s per minute; the ratio to idle_floor; "x paint" = the CPU the row adds above idle_floor in units
# of what paint_floor adds above it; "against" = what the row adds above the floor against what the earlier
# program's row adds: each of the three from the CPU column's medians beside it. "runs" counts the runs that gave
# the row a figure and names those that failed. "by process" is one run's (the median's, else the nearest below)
# CPU per process, with "rest" (processes that ended before a look, and the clock ticks' rounding) making up that
# run's total. On a loaded machine wineserver's own tick grows and squeezes every plain ratio toward 1; the extra
# over the floor, and so the paint units, move far less.
set -euo pipefail
# Bash reads a script as it runs it: the whole of it is one block, read before it starts, so that a change to
# this file during a run changes nothing of the run.
{
top=$(cd "$(dirname "$0")/.." && pwd)

runs=1
before_revision=""
out=""
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --before) before_revision=${2:?--before needs a revision}; shift 2 ;;
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "cpu-benchmark: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "cpu-benchmark: --runs takes a whole number from 1" >&2; exit 2; }
build=$(realpath "${positional[0]:-$top/build/win}")
seconds=${positional[1]:-60}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "cpu-benchmark: seconds must be a whole number from 1" >&2; exit 2; }
settle=8   # start-up (prefix, desktop, first sample) is left out of the measurement
poll=10    # how often the processes are looked at during a measurement
session_tool=$top/cmake/wine/session.sh
template=$build/wine/template
ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/galemetr-bench.XXXXXX)
group_root=""   # where the rows' control groups are made, when they can be

# name | program | settings file ("-" for none: the program writes its defaults; METRICS stands for the row's
# own metrics folder) | machine ("-" for this one, DESKTOP300 for a described machine of today with 300
# processes) | whether the earlier program can run the row (yes/no) | what the row shows
# A name ending in "+history" also has the History window opened once the program shows; the row "processes" the
# GUI Objects by Process window. The earlier program has no notification-area icon: in a shown row it simply has
# none, as the rows "-tray0" have none; minimised, it would wave in the taskbar instead, another state.
rows=(
  "floor|idle_floor.exe|-|-|no|a shown window, 1 s timer, waiting loop"
  "paint|paint_floor.exe|-|-|no|the same, painting 150 x 21 once a second"
  "shown|galemetr.exe|Test Seconds=1;Start Iconic=0|-|yes|shown, 1 s, the defaults' tray icon"
  "shown+history|galemetr.exe|Test Seconds=1;Start Iconic=0|-|yes|shown, 1 s, History open, the tray icon"
  "shown-tray0|galemetr.exe|Test Seconds=1;Start Iconic=0;Tray Icon=0|-|yes|shown, 1 s, no tray icon"
  "shown-tray0+history|galemetr.exe|Test Seconds=1;Start Iconic=0;Tray Icon=0|-|yes|shown, 1 s, History open, no tray icon"
  "described|galemetr.exe|Test Seconds=1;Start Iconic=0|DESKTOP300|no|shown, 1 s, a described desktop of 300 processes"
  "processes|galemetr.exe|Test Seconds=1;Start Iconic=0|DESKTOP300|no|the same with GUI Objects by Process open"
  "taskbar|galemetr.exe|Test Seconds=1;Tray Icon=0|-|yes|minimised to the taskbar, 1 s, Wave Logo 1"
  "still|galemetr.exe|Test Seconds=1;Wave Logo=0;Tray Icon=0|-|yes|minimised to the taskbar, 1 s, Wave Logo 0"
  "tray|galemetr.exe|Test Seconds=1|-|no|minimised to the notification area, 1 s"
  "metrics|galemetr.exe|Test Seconds=1;Metrics Folder=METRICS|-|no|the notification area with the metrics file, 1 s"
  "defaults|galemetr.exe|-|-|no|the defaults: in the notification area, 2 s"
  "minute|galemetr.exe|Test Seconds=60|-|no|in the notification area, 60 s"
  "zero|galemetr.exe|Test Seconds=0|-|no|in the notification area, Test Seconds 0 (1 s)"
)

for exe in galemetr.exe idle_floor.exe paint_floor.exe open_history.exe; do
  [ -f "$build/bin/$exe" ] || { echo "cpu-benchmark: $build/bin/$exe is not built" >&2; exit 1; }
done

cleanup() {
  local session
  for session in "$work"/[0-9]*/*/; do
    if [ -f "$session/env" ] || [ -f "$session/xvfb.pid" ]; then "$session_tool" stop "$session" >/dev/null 2>&1 || true; fi
  done
  [ -n "$group_root" ] && rmdir "$group_root"/*/ "$group_root" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The earlier program, built once per commit in a worktree of its own; prints the folder that holds its exe.
build_before() {
  local commit folder source
  commit=$(git -C "$top" rev-parse --verify --quiet "$1^{commit}") ||
    { echo "cpu-benchmark: $1 names no commit" >&2; return 1; }
  folder=$top/build/before/${commit:0:12}
  if [ ! -f "$folder/galemetr.exe" ]; then
    source=$work/before-source
    echo "cpu-benchmark: building ${commit:0:12} beside this tree (in $folder)" >&2
    git -C "$top" worktree add --detach --force "$source" "$commit" >/dev/null 2>&1
    mkdir -p "$folder"
    if ! { cmake -S "$source" -B "$folder/tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" &&
           cmake --build "$folder/tree" -j "${GALEMETR_JOBS:-$(nproc)}" --target galemetr; } >"$folder/build.log" 2>&1; then
      git -C "$top" worktree remove --force "$source" >/dev/null 2>&1 || true
      echo "cpu-benchmark: the build of ${commit:0:12} failed (see $folder/build.log)" >&2
      return 1
    fi
    cp "$folder/tree/bin/galemetr.exe" "$folder/galemetr.exe"
    git -C "$top" worktree remove --force "$source" >/dev/null 2>&1 || true
    rm -rf "$folder/tree"
  fi
  echo "$folder"
}

# Every process whose environment names the prefix.
prefix_processes() {
  grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

# Whether a process of the prefix runs the program.
is_running() {
  local pid
  for pid in $(prefix_processes "$1"); do
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$2" && return 0
  done
  return 1
}

# "pid ticks name" for each process of the prefix, ticks being utime + stime; a process that has gone is left out.
process_ticks() {
  local pid name
  local -a fields
  for pid in $(prefix_processes "$1"); do
    # The fields after the command name, which may hold blanks, start after its closing parenthesis; utime
    # and stime are the 14th and 15th fields of the whole line.
    read -r -a fields < <({ sed 's/.*) //' "/proc/$pid/stat"; } 2>/dev/null) || continue
    [ "${#fields[@]}" -gt 12 ] || continue
    name=$(tr -d ' ' <"/proc/$pid/comm" 2>/dev/null) || name=gone
    echo "$pid $((fields[11] + fields[12])) ${name:-unnamed}"
  done
}

now_ns() { date +%s%N; }

# The control groups: the CPU accounting of cgroup v2 (cpu.stat, microseconds) or of v1's cpuacct (nanoseconds).
# Prints the folder the rows' groups go in, or nothing where no group can be made.
make_group_root() {
  local root
  if [ "$(stat -fc %T /sys/fs/cgroup 2>/dev/null)" = cgroup2fs ]; then
    root=/sys/fs/cgroup/galemetr-bench.$$
  elif [ -f /sys/fs/cgroup/cpuacct/cpuacct.usage ]; then
    root=/sys/fs/cgroup/cpuacct/galemetr-bench.$$
  else
    return 0
  fi
  mkdir "$root" 2>/dev/null && echo "$root"
}

# A row's group, made empty; nothing where none can be.
make_group() {
  [ -n "$group_root" ] || return 0
  mkdir -p "$group_root/$1" 2>/dev/null && echo "$group_root/$1"
}

# The CPU time the group's processes have used, in nanoseconds.
group_cpu_ns() {
  if [ -f "$1/cpuacct.usage" ]; then
    cat "$1/cpuacct.usage"
  else
    awk '$1 == "usage_usec" { printf "%.0f\n", $2 * 1000 }' "$1/cpu.stat"
  fi
}

# Moves every process of the prefix into the group; false when one cannot be moved.
join_group() {
  local pid
  # The list may name a command that looked at the list itself and has ended since.
  for pid in $(prefix_processes "$2"); do
    echo "$pid" >"$1/cgroup.procs" 2>/dev/null || [ ! -d "/proc/$pid" ] || return 1
  done
}

# A described desktop of today: 300 processes holding a few hundred GUI objects each, one of them leaking 3 GDI
# objects a sample and another process's counts moving at each sample, for 1000 samples, then steady.
write_desktop_scenario() {
  local n step
  {
    echo "[host]"
    echo "physical memory = 16G"
    for n in $(seq 1 300); do printf '[process]\nname = p%d\nimage = app%d.exe\nid = %d\n' "$n" "$n" $((4 * n)); done
    echo "[timeline]"
    printf 'free=9G gdi=30000 user=20000'
    for n in $(seq 1 300); do printf ' p%d=%d/%d' "$n" $((100 + n * 7 % 900)) $((50 + n * 3 % 400)); done
    echo
    for step in $(seq 1 999); do
      n=$((2 + step % 299))
      printf 'gdi=%d p1=%d/50 p%d=%d/%d\n' $((30000 + step % 500)) $((2000 + 3 * step)) "$n" $((100 + (n * 7 + step) % 900)) $((50 + n * 3 % 400))
    done
  } >"$1"
}

# Runs one row in its own session and writes "ticks elapsed-ns group-ns name=ticks..." for its prefix over the
# measured time (group-ns "-" without a control group), or "fail".
measure_row_in_session() {
  local name=$1 exe=$2 settings=$3 session=$4 program=$5 machine=$6 prefix display ini started=0 start_ns end_ns group
  local group_start=- group_used=-
  mkdir -p "$session"
  echo fail >"$session/result"
  "$session_tool" start "$session" "$template" >/dev/null || { echo "cpu-benchmark: row $name: no Wine session" >&2; return; }
  prefix=$(sed -n 's/^WINEPREFIX=//p' "$session/env")
  display=$(sed -n 's/^DISPLAY=//p' "$session/env")
  mkdir -p "$session/ini" "$session/metrics"
  settings=${settings//METRICS/Z:${session//\//\\}\\metrics}
  if [ "$settings" != "-" ]; then
    { printf '[GaleMetr]\r\n'; tr ';' '\n' <<<"$settings" | sed 's/$/\r/'; } >"$session/ini/GUSTVANE.INI"
  fi
  ini="Z:${session//\//\\}\\ini\\GUSTVANE.INI"
  export WINEPREFIX=$prefix DISPLAY=$display WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" GALEMETR_INI=$ini
  if [ "$machine" = DESKTOP300 ]; then
    export GALEMETR_PROBE="Z:${desktop_scenario//\//\\}"
  else
    unset GALEMETR_PROBE
  fi
  # The session's wineserver goes into the row's group, and the program starts in it; the display does not.
  group=$(make_group "$(basename "$(dirname "$session")")-$(basename "$session")")
  if [ -n "$group" ] && ! join_group "$group" "$prefix"; then group=""; fi
  if [ -n "$group" ]; then
    (echo "$BASHPID" >"$group/cgroup.procs" && exec /usr/lib/wine/wine64 "$program") </dev/null >"$session/program.log" 2>&1 &
  else
    /usr/lib/wine/wine64 "$program" </dev/null >"$session/program.log" 2>&1 &
  fi
  for _ in $(seq 1 200); do
    if is_running "$prefix" "$exe"; then
      started=1
      break
    fi
    sleep 0.1
  done
  [ "$started" = 1 ] || { echo "cpu-benchmark: $exe did not start in row $name" >&2; return; }
  if [[ "$name" == *+history* ]] &&
     ! /usr/lib/wine/wine64 "$programs/open_history.exe" </dev/null >"$session/open_history.log" 2>&1; then
    echo "cpu-benchmark: the History window did not open in row $name" >&2
    return
  fi
  if [[ "$name" == processes* ]] &&
     ! /usr/lib/wine/wine64 "$programs/open_history.exe" processes </dev/null >"$session/open_history.log" 2>&1; then
    echo "cpu-benchmark: the GUI Objects by Process window did not open in row $name" >&2
    return
  fi
  sleep "$settle"
  start_ns=$(now_ns)
  [ -n "$group" ] && group_start=$(group_cpu_ns "$group")
  process_ticks "$prefix" >"$session/before"
  : >"$session/seen"
  local waited=0 step
  while [ "$waited" -lt "$seconds" ]; do
    step=$((seconds - waited < poll ? seconds - waited : poll))
    sleep "$step"
    waited=$((waited + step))
    [ "$waited" -lt "$seconds" ] && process_ticks "$prefix" >>"$session/seen"
  done
  end_ns=$(now_ns)
  [ -n "$group" ] && group_used=$(($(group_cpu_ns "$group") - group_start))
  process_ticks "$prefix" >>"$session/seen"
  # A process counts from its first look (0 when it started during the measurement) to its last.
  awk -v elapsed=$((end_ns - start_ns)) -v group="$group_used" '
       NR == FNR { before[$1] = $2; next }
       { if (!($1 in last) || $2 > last[$1]) last[$1] = $2; name[$1] = $3 }
       END {
         for (p in last) { used = last[p] - (p in before ? before[p] : 0); total += used; byName[name[p]] += used }
         printf "%d %.0f %s", total, elapsed, group
         for (n in byName) if (byName[n] > 0) printf " %s=%d", n, byName[n]
         print ""
       }' "$session/before" "$session/seen" >"$session/result"
  if [ "$exe" = galemetr.exe ] && [ ! -s "$session/ini/GUSTVANE.INI" ]; then
    echo "cpu-benchmark: row $name wrote no settings file" >&2
    echo fail >"$session/result"
  fi
  # The earlier program may not know the setting.
  if [[ "$settings" == *"Metrics Folder"* ]] && [[ "$name" != */before ]] && ! compgen -G "$session/metrics/galemetr*.prom" >/dev/null; then
    echo "cpu-benchmark: row $name wrote no metrics file" >&2
    echo fail >"$session/result"
  fi
}

# Each prefix is a copy of about 700 MB: kept to the end, twenty rows of five runs would take 70 GB.
measure_row() {
  measure_row_in_session "$@"
  "$session_tool" stop "$4" >/dev/null 2>&1 || true
}

# Copies, so that a build during the benchmark does not change the programs under it.
programs=$work/programs
mkdir -p "$programs/before"
for exe in galemetr.exe idle_floor.exe paint_floor.exe open_history.exe; do cp "$build/bin/$exe" "$programs/"; done

before_folder=""
if [ -n "$before_revision" ]; then
  before_folder=$(build_before "$before_revision")
  cp "$before_folder/galemetr.exe" "$programs/before/"
fi

desktop_scenario=$work/desktop-300.scn
write_desktop_scenario "$desktop_scenario"

# The rows of one run: "name|exe|settings|state|program|machine"; with an earlier program each row it can run
# also runs with it, as "<name>/before".
run_rows=()
for row in "${rows[@]}"; do
  IFS='|' read -r name exe settings machine earlier state <<<"$row"
  run_rows+=("$name|$exe|$settings|$state|$programs/$exe|$machine")
  if [ -n "$before_folder" ] && [ "$earlier" = yes ]; then
    run_rows+=("$name/before|$exe|$settings|the same, the earlier program|$programs/before/galemetr.exe|$machine")
  fi
done

group_root=$(make_group_root)

# The rows copy one ready prefix; make it first, not in many sessions at once.
"$session_tool" start "$work/prepare" "$template" >/dev/null
"$session_tool" stop "$work/prepare" >/dev/null
rm -rf "$work/prepare"

load_now() { cut -d' ' -f1-3 /proc/loadavg; }
echo "cpu-benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average $(load_now) (1, 5, 15 min)"
echo "cpu-benchmark: ${#run_rows[@]} rows side by side for $seconds s each, $runs run(s), host probe, Wine in Xvfb"
if [ -n "$group_root" ]; then
  echo "cpu-benchmark: each row's total from its control group's CPU accounting (ns); the shares per process in clock ticks"
else
  echo "cpu-benchmark: no control group can be made here: every figure in clock ticks"
fi
[ -n "$before_folder" ] && echo "cpu-benchmark: earlier program: $before_revision ($(basename "$before_folder"))"
[ -n "$out" ] || out=$top/build/cpu-benchmark/$(date -u +%Y%m%dT%H%M%SZ)
mkdir -p "$out"
out=$(realpath "$out")
results=$out/runs.txt
{
  echo "# one line per run and row: run row ticks elapsed-ns group-ns process=ticks ... (or: run row fail)"
  echo "# started $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average $(load_now), $seconds s a run"
} >"$results"
for run in $(seq 1 "$runs"); do
  for row in "${run_rows[@]}"; do
    IFS='|' read -r name exe settings _ program machine <<<"$row"
    measure_row "$name" "$exe" "$settings" "$work/$run/${name//\//-}" "$program" "$machine" &
  done
  wait
  for row in "${run_rows[@]}"; do
    IFS='|' read -r name _ <<<"$row"
    echo "$run $name $(cat "$work/$run/${name//\//-}/result")" >>"$results"
  done
  echo "cpu-benchmark: run $run of $runs done, load average $(load_now)"
done
echo "cpu-benchmark: load average at the end $(load_now)"
echo "# ended $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(load_now)" >>"$results"

# Per run each row's CPU s per minute; per row the median over the runs that gave one; the ratio, the paint units
# and the share against the earlier program from those medians; then every run's figures.
states=$(for row in "${run_rows[@]}"; do IFS='|' read -r name _ _ state _ <<<"$row"; echo "$name|$state"; done)
earlier=$( [ -n "$before_folder" ] && echo 1 || echo 0)
STATES=$states awk -v hz="$ticks_per_second" -v runs="$runs" -v earlier="$earlier" '
  function median(list, n,   i, j, t, a) {
    for (i = 1; i <= n; ++i) a[i] = list[i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  # The median of a row over the runs that gave it a figure; how many in count[name], the failed runs in failedRuns[name].
  function rowMedian(name,   r, n, list) {
    n = 0; failedRuns[name] = ""
    for (r = 1; r <= runs; ++r) {
      if ((r, name) in perMinute) list[++n] = perMinute[r, name]
      else failedRuns[name] = failedRuns[name] (failedRuns[name] == "" ? "" : ",") r
    }
    count[name] = n
    return n ? median(list, n) : ""
  }
  /^#/ { next }
  {
    run = $1; name = $2
    if ($3 == "fail") next
    perMinute[run, name] = ($5 == "-" ? $3 / hz : $5 / 1e9) * 60 / ($4 / 1e9)
    detail = ""; sum = 0
    for (i = 6; i <= NF; ++i) {
      split($i, pair, "=")
      v = pair[2] / hz * 60 / ($4 / 1e9); sum += v
      if (pair[1] == "galemetr.exe") program[run, name] = v
      detail = detail sprintf("%s%s %.3f", detail == "" ? "" : " + ", pair[1], v)
    }
    details[run, name] = detail sprintf(" + rest %.3f", perMinute[run, name] - sum)
  }
  END {
    n = split(ENVIRON["STATES"], lines, "\n")
    for (l = 1; l <= n; ++l) { split(lines[l], part, "|"); med[part[1]] = rowMedian(part[1]) }
    floorMed = med["floor"]; paintAdds = med["paint"] == "" || floorMed == "" ? "" : med["paint"] - floorMed
    printf "%-26s %-56s %9s %6s %7s %-15s %-14s %s\n", "row", "state", "CPU s/min", "ratio", "x paint",
           "against earlier", "runs", "by process (CPU s per minute), in run"
    for (l = 1; l <= n; ++l) {
      split(lines[l], part, "|"); name = part[1]; state = part[2]
      if (name ~ /\/before$/) continue
      m = med[name]
      runsText = count[name] " of " runs (failedRuns[name] == "" ? "" : ", failed " failedRuns[name])
      if (m == "") { printf "%-26s %-56s %9s %6s %7s %-15s %-14s\n", name, state, "failed", "", "", "", runsText; continue }
      ratio = floorMed != "" && floorMed > 0 ? sprintf("%.2f", m / floorMed) : "-"
      units = paintAdds != "" && paintAdds > 0 ? sprintf("%.2f", (m - floorMed) / paintAdds) : "-"
      against = ""
      if (earlier && name != "floor" && name != "paint") {
        b = (name "/before") in med ? med[name "/before"] : "none"
        if (b == "none") against = "no earlier row"
        else if (b == "") against = "earlier failed"
        else if (floorMed == "") against = "no floor"
        else if (b - floorMed <= 0) against = "earlier <= floor"
        else against = sprintf("%.2f", (m - floorMed) / (b - floorMed))
      }
      # The run whose figure is the median, else the nearest below it.
      best = 0
      for (r = 1; r <= runs; ++r) if (((r, name) in perMinute) && perMinute[r, name] <= m + 1e-12 &&
                                      (best == 0 || perMinute[r, name] > perMinute[best, name])) best = r
      printf "%-26s %-56s %9.3f %6s %7s %-15s %-14s %s (run %d)\n", name, state, m, ratio, units, against, runsText,
             details[best, name], best
      if ((name "/before") in med) {
        bname = name "/before"; bm = med[bname]
        bruns = count[bname] " of " runs (failedRuns[bname] == "" ? "" : ", failed " failedRuns[bname])
        if (bm == "") { printf "%-26s %-56s %9s %6s %7s %-15s %-14s\n", bname, "the same, the earlier program", "failed", "", "", "", bruns; continue }
        best = 0
        for (r = 1; r <= runs; ++r) if (((r, bname) in perMinute) && perMinute[r, bname] <= bm + 1e-12 &&
                                        (best == 0 || perMinute[r, bname] > perMinute[best, bname])) best = r
        ratio = floorMed != "" && floorMed > 0 ? sprintf("%.2f", bm / floorMed) : "-"
        units = paintAdds != "" && paintAdds > 0 ? sprintf("%.2f", (bm - floorMed) / paintAdds) : "-"
        printf "%-26s %-56s %9.3f %6s %7s %-15s %-14s %s (run %d)\n", bname, "the same, the earlier program", bm,
               ratio, units, "", bruns, details[best, bname], best
      }
    }
    if (earlier) {
      print ""
      print "above the floor, run by run under the same load, this program against the earlier one (the share in each run, then their median):"
      for (l = 1; l <= n; ++l) {
        split(lines[l], part, "|"); name = part[1]
        if (name ~ /\/before$/ || !((name "/before") in med)) continue
        shares = 0; text = ""
        for (r = 1; r <= runs; ++r) {
          if (!((r, name) in perMinute) || !((r, name "/before") in perMinute) || !((r, "floor") in perMinute)) { text = text " -"; continue }
          d = perMinute[r, name "/before"] - perMinute[r, "floor"]
          if (d <= 0) { text = text " (earlier<=floor)"; continue }
          share[++shares] = (perMinute[r, name] - perMinute[r, "floor"]) / d
          text = text sprintf(" %.2f", share[shares])
        }
        middle = shares ? sprintf("%.2f", median(share, shares)) : "none"
        printf "  %-20s%s; median %s\n", name, text, middle
      }
    }
    # What the processes window costs the program a sample (one a second): its row above the same machine without it.
    shares = 0
    for (r = 1; r <= runs; ++r) {
      if (((r, "processes") in perMinute) && ((r, "described") in perMinute)) {
        window[++shares] = (program[r, "processes"] - program[r, "described"]) * 1000 / 60
      }
    }
    if (shares) {
      print ""
      printf "the GUI Objects by Process window: galemetr.exe %.2f CPU ms a sample above the row \"described\" (median of %d runs; %d ms ticks)\n",
             median(window, shares), shares, 1000 / hz
    }
    print ""
    print "every run (CPU s per minute):"
    printf "  %-26s", "row"; for (r = 1; r <= runs; ++r) printf " %8s", "run " r; print ""
    for (l = 1; l <= n; ++l) {
      split(lines[l], part, "|"); name = part[1]
      printf "  %-26s", name
      for (r = 1; r <= runs; ++r) {
        figure = ((r, name) in perMinute) ? sprintf("%.3f", perMinute[r, name]) : "failed"
        printf " %8s", figure
      }
      print ""
    }
  }' "$results" | tee "$out/table.txt"
if [ -n "$group_root" ]; then
  echo "(totals from the control groups; the shares per process in clock ticks of $((1000 / ticks_per_second)) ms)" | tee -a "$out/table.txt"
else
  echo "(clock ticks of $((1000 / ticks_per_second)) ms; a longer run, e.g. 180 s, or --runs 3 narrows the figures)" | tee -a "$out/table.txt"
fi
echo "cpu-benchmark: every run's figures in $results, the table in $out/table.txt"
exit
}
