#!/usr/bin/env bash
# The check under a real monitoring agent: Debian's Nagios 4, with its own configuration, state and command
# file in a throw-away folder, runs `galemetr.exe --check --watch 8` under Wine on the described leak as an
# ordinary plugin; its status file must show the service CRITICAL with the output and the performance data as
# the plugin printed them. Nagios is stopped at the end.
#   nagios_test.sh <wine-session-dir> <folder of galemetr.exe> <source folder>
set -euo pipefail
session=$1
bin=$2
source=$3
run=$source/cmake/wine/run.sh
work=$(mktemp -d /tmp/galemetr-nagios.XXXXXX)
nagios_pid=""

say() { echo "nagios: $*"; }
fail() { echo "nagios: FAILED: $*" >&2; [ -f "$work/nagios.log" ] && tail -n 20 "$work/nagios.log" >&2; exit 1; }

cleanup() {
  if [ -n "$nagios_pid" ] && kill -0 "$nagios_pid" 2>/dev/null; then
    kill "$nagios_pid" 2>/dev/null || true
    timeout 10 tail --pid="$nagios_pid" -f /dev/null || kill -9 "$nagios_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

# One sample a second, so that eight seconds give the forecast its samples.
printf '[GaleMetr]\r\nTest Seconds=1\r\n' >"$work/GUSTVANE.INI"
ini=$(windows_path "$work/GUSTVANE.INI")
probe=$(windows_path "$source/scenarios/host-gdi-leak.scn")
mkdir -p "$work/checkresults"
user=$(id -un)
group=$(id -gn)

# The plugin as Nagios runs it, keeping a copy of what it printed to hold the status file against.
cat >"$work/check_galemetr.sh" <<SH
#!/bin/sh
printed=\$(GALEMETR_INI='$ini' GALEMETR_PROBE='$probe' '$run' '$session' '$bin/galemetr.exe' --check --watch 8)
status=\$?
printf '%s\\n' "\$printed" >'$work/printed.txt'
printf '%s\\n' "\$printed"
exit \$status
SH
chmod +x "$work/check_galemetr.sh"

cat >"$work/objects.cfg" <<CFG
define timeperiod {
  timeperiod_name always
  alias           always
  sunday          00:00-24:00
  monday          00:00-24:00
  tuesday         00:00-24:00
  wednesday       00:00-24:00
  thursday        00:00-24:00
  friday          00:00-24:00
  saturday        00:00-24:00
}
# Nagios wants a contact; this one is told nothing.
define command {
  command_name notify_nobody
  command_line /bin/true
}
define contact {
  contact_name                  nobody
  host_notifications_enabled    0
  service_notifications_enabled 0
  host_notification_period      always
  service_notification_period   always
  host_notification_options     n
  service_notification_options  n
  host_notification_commands    notify_nobody
  service_notification_commands notify_nobody
}
define command {
  command_name check_galemetr
  command_line $work/check_galemetr.sh
}
define host {
  host_name             windows-desktop
  address               127.0.0.1
  max_check_attempts    1
  check_period          always
  active_checks_enabled 0
  contacts              nobody
  notification_period   always
  notification_interval 0
}
define service {
  host_name             windows-desktop
  service_description   GaleMetr
  check_command         check_galemetr
  max_check_attempts    1
  check_interval        600
  retry_interval        600
  check_period          always
  notifications_enabled 0
  contacts              nobody
  notification_period   always
  notification_interval 0
}
CFG

cat >"$work/nagios.cfg" <<CFG
log_file=$work/nagios.log
cfg_file=$work/objects.cfg
object_cache_file=$work/objects.cache
precached_object_file=$work/objects.precache
status_file=$work/status.dat
status_update_interval=1
temp_file=$work/nagios.tmp
temp_path=$work
lock_file=$work/nagios.lock
check_result_path=$work/checkresults
command_file=$work/nagios.cmd
query_socket=$work/nagios.qh
state_retention_file=$work/retention.dat
retain_state_information=0
use_syslog=0
nagios_user=$user
nagios_group=$group
interval_length=1
max_service_check_spread=1
max_host_check_spread=1
service_check_timeout=60
enable_notifications=0
enable_flap_detection=0
check_for_orphaned_services=0
check_service_freshness=0
check_host_freshness=0
illegal_macro_output_chars=\`~\$&|'"<>
CFG

/usr/sbin/nagios4 -v "$work/nagios.cfg" >"$work/verify.log" 2>&1 || { cat "$work/verify.log" >&2; fail "nagios4 -v refused the configuration"; }
started=$SECONDS
/usr/sbin/nagios4 "$work/nagios.cfg" >"$work/nagios.out" 2>&1 &
nagios_pid=$!
say "Nagios 4 runs as pid $nagios_pid in $work"

# The first check now, as an operator asks for it, rather than wherever Nagios spreads it.
for _ in $(seq 1 50); do
  [ -p "$work/nagios.cmd" ] && break
  sleep 0.1
done
[ -p "$work/nagios.cmd" ] || fail "Nagios made no command file"
printf '[%s] SCHEDULE_FORCED_SVC_CHECK;windows-desktop;GaleMetr;%s\n' "$(date +%s)" "$(date +%s)" >"$work/nagios.cmd"

# The service's block of the status file once it has been checked.
service_status() {
  [ -f "$work/status.dat" ] || return 1
  awk '/^servicestatus \{/ {block=1; text=""} block {text = text $0 "\n"} /^\t\}/ && block {block=0; if (text ~ /has_been_checked=1/) printf "%s", text}' "$work/status.dat"
}
status=""
for _ in $(seq 1 150); do
  status=$(service_status || true)
  [ -n "$status" ] && break
  kill -0 "$nagios_pid" 2>/dev/null || fail "Nagios ended: $(cat "$work/nagios.out")"
  sleep 0.2
done
[ -n "$status" ] || fail "the service was not checked within 30 s"
say "checked after $((SECONDS - started)) s"

field() { printf '%s\n' "$status" | sed -n "s/^[[:space:]]*$1=//p"; }
state=$(field current_state)
output=$(field plugin_output)
performance=$(field performance_data)
say "state $state, output: $output"
say "performance data: $performance"

printed=$(cat "$work/printed.txt")
[ "$state" = 2 ] || fail "current_state is $state, not 2 (CRITICAL)"
case $output in
  "GALEMETR CRITICAL - leaky.exe will reach its GDI quota in about "*) ;;
  *) fail "plugin_output does not name leaky.exe: $output" ;;
esac
[ "${printed%% | *}" = "$output" ] || fail "plugin_output differs from the printed text: $printed"
/usr/bin/python3 - "$performance" "${printed#* | }" <<'PY' || fail "the performance data are not as printed"
import sys
import nagiosplugin
seen, printed = sys.argv[1].split(), sys.argv[2].split()
assert seen == printed, (seen, printed)
for item in seen:
    label, rest = item.split('=', 1)
    value, warn, crit, low, high = rest.split(';')
    for text in (warn, crit):
        if text:
            nagiosplugin.Range(text)  # the library's own reading of a range; it refuses what breaks the rules
want = dict(item.split('=', 1) for item in seen)
assert want['memory_free'].startswith('9400MB;300:;150:;0;'), want['memory_free']
assert want['gdi_objects'].endswith(';;;0;65536'), want['gdi_objects']
full = want['gdi_full_in'].split(';')
assert full[0].endswith('s') and 0 < int(full[0][:-1]) < 900, full
assert nagiosplugin.Range(full[2]).match(int(full[0][:-1])) is False, 'the critical range does not alert'
PY
say "Nagios shows the service CRITICAL with the plugin's output and performance data"
