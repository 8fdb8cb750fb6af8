#!/usr/bin/env bash
# --record in the real program on a small tmpfs of its own: a disk that fills, a folder made read-only and a
# folder that vanishes while the monitor records. Each time the monitor keeps running; what is left is whole and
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

# A busy machine of today: 1,000 processes, half of them changing at every sample, so that a sample's step is
# larger than the page a nearly full tmpfs still has room in.
python3 - "$work/busy.scn" <<'PY'
import sys
lines = ["[host]", "physical memory = 16G", "page file = 4G"]
for i in range(1000):
    lines += ["[process]", f"name = q{i}", f"image = app{i}.exe", f"id = {1000 + 4 * i}"]
lines.append("[timeline]")
lines.append("free=8G gdi=30000 user=20000 " + " ".join(f"q{i}=50/20" for i in range(1000)))
for step in range(1, 80):
    lines.append(f"free={8000 + step}M " + " ".join(f"q{i}={50 + step}/20" for i in range(step % 2, 1000, 2)))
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
# The stop line on standard error within 5 s, the monitor still there, then closed with status 0.
expect_stop_and_close() {
  for _ in $(seq 1 50); do
    grep -q "stopped: the recording file cannot be written" "$work/program.log" && break
    sleep 0.1
  done
  grep -q "stopped: the recording file cannot be written" "$work/program.log" || fail "no stop line: $(cat "$work/program.log")"
  kill -0 "$program_pid" 2>/dev/null || fail "the monitor ended"
  "$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null || fail "the monitor's window is gone"
  wait "$program_pid" || fail "the monitor ended with status $?"
  program_pid=""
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
expect_stop_and_close
expect_replays "$disk/full.scn"
say "a full disk stops the recording with its line; the file replays ($(stat -c %s "$disk/full.scn") bytes)"
rm -f "$disk/filler" "$disk/full.scn"

# ---- a folder made read-only
start_recording "$disk/readonly.scn"
mount -o remount,ro "$disk"
expect_stop_and_close
mount -o remount,rw "$disk"
expect_replays "$disk/readonly.scn"
say "a read-only folder stops the recording with its line; the file replays"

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
