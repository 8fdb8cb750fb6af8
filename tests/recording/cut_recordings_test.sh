#!/usr/bin/env bash
# --record in the real program on a small tmpfs of its own: a disk that fills while the monitor records, a
# read-only folder, and a folder that vanishes while it records. Each time the monitor keeps running; what is left is whole and
# replays (the check reads it back), or is gone with its folder. Mounting needs root: without it the test says so
# and ends with status 77, which ctest counts as skipped.
#   cut_recordings_test.sh <wine-session-dir> <folder of galemetr.exe> <source folder>
set -euo pipefail
session=$1
bin=$2
source=$3
run=$source/cmake/wine/run.sh
work=$(mktemp -d /tmp/galemetr-cut.XXXXXX)
disk=$work/disk
program_pid=""

say() { echo "cut recordings: $*"; }
fail() { echo "cut recordings: FAILED: $*" >&2; exit 1; }
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    timeout 10 "$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null 2>&1 || true
    timeout 10 tail --pid="$program_pid" -f /dev/null || kill "$program_pid" 2>/dev/null || true
  fi
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$disk"
if ! mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null; then
  say "skipped: mounting a small tmpfs needs root"
  exit 77
fi

windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

# A busy machine of today: 300 processes all changing at every sample, so that two samples' steps are larger
# than the page a nearly full tmpfs still has room in.
python3 - "$work/busy.scn" <<'PY'
import sys
lines = ["[host]", "physical memory = 16G", "page file = 4G"]
for i in range(300):
    lines += ["[process]", f"name = q{i}", f"image = app{i}.exe", f"id = {10000 + 4 * i}"]
lines.append("[timeline]")
lines.append("free=8G gdi=30000 user=20000 " + " ".join(f"q{i}=50/20" for i in range(300)))
for step in range(1, 200):
    lines.append(f"free={8000 + step}M " + " ".join(f"q{i}={50 + step}/20" for i in range(300)))
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
printf '[GaleMetr]\r\nTest Seconds=1\r\nStart Iconic=0\r\n' >"$work/GUSTVANE.INI"
export GALEMETR_INI=$(windows_path "$work/GUSTVANE.INI")

start_recording() {
  GALEMETR_PROBE=$(windows_path "$work/busy.scn") \
    "$run" "$session" "$bin/galemetr.exe" --record "$(windows_path "$1")" >"$work/program.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "no recording in $1 within 10 s: $(cat "$work/program.log")"
}
# The recording stops growing (more than two samples go by unwritten), the monitor is still there and closes
# with status 0, and its standard error (which Wine's run hands over at the end) has the stop line.
expect_stop_and_close() {
  local file=$1 size=-1 steady=0
  for _ in $(seq 1 40); do
    if [ "$(stat -c %s "$file")" = "$size" ]; then
      steady=$((steady + 1))
      [ "$steady" -ge 10 ] && break
    else
      size=$(stat -c %s "$file")
      steady=0
    fi
    sleep 0.25
  done
  [ "$steady" -ge 10 ] || fail "$file still grows"
  kill -0 "$program_pid" 2>/dev/null || fail "the monitor ended"
  "$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null || fail "the monitor's window is gone"
  wait "$program_pid" || fail "the monitor ended with status $?"
  program_pid=""
  grep -q "stopped: the recording file cannot be written" "$work/program.log" || fail "no stop line: $(cat "$work/program.log")"
}
# The check reads the leftover back as a machine it can sample.
expect_replays() {
  local line
  line=$(GALEMETR_PROBE=$(windows_path "$1") "$run" "$session" "$bin/galemetrc.exe" --check) || true
  case $line in
    "GALEMETR OK - "*) ;;
    *) fail "$1 does not replay: $line" ;;
  esac
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end after a whole sample"
}

# ---- a disk that fills
start_recording "$disk/full.scn"
dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1 || true
expect_stop_and_close "$disk/full.scn"
expect_replays "$disk/full.scn"
say "a full disk stops the recording with its line; the file replays ($(stat -c %s "$disk/full.scn") bytes)"
rm -f "$disk/filler" "$disk/full.scn"

# ---- a read-only folder: the recording cannot be made, the monitor runs on
mount -o remount,ro "$disk"
GALEMETR_PROBE=$(windows_path "$work/busy.scn") \
  "$run" "$session" "$bin/galemetr.exe" --record "$(windows_path "$disk/readonly.scn")" >"$work/program.log" 2>&1 &
program_pid=$!
"$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null || fail "no monitor window beside a read-only folder"
wait "$program_pid" || fail "the monitor ended with status $?"
program_pid=""
mount -o remount,rw "$disk"
grep -q "the recording file .*readonly.scn cannot be made" "$work/program.log" || fail "no line: $(cat "$work/program.log")"
[ ! -e "$disk/readonly.scn" ] || fail "a file was made in a read-only folder"
say "a read-only folder is said in one line; the monitor runs and ends with status 0"

# ---- a folder that vanishes: the open file goes on unseen, the monitor with it
mkdir -p "$disk/gone"
start_recording "$disk/gone/vanishing.scn"
rm -rf "$disk/gone"
sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "the monitor ended when its folder vanished"
"$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null || fail "the monitor's window is gone"
wait "$program_pid" || fail "the monitor ended with status $?"
program_pid=""
say "a folder that vanishes leaves the monitor running and ending with status 0"
