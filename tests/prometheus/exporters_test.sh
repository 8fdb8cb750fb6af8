#!/usr/bin/env bash
# The real program's metrics file against the real components of a Prometheus set-up, all on 127.0.0.1 with
# free ports and throw-away folders: promtool checks the file, a reader parses it thousands of times while
# the program renews it every second, node_exporter's textfile collector serves it, a Prometheus server scrapes
# that every second, answers a query with the program's figure and fires the example rule for the leaking
# process, and the file is gone after the program quits.
#   exporters_test.sh <wine-session-dir> <folder of galemetr.exe> <source folder>
set -euo pipefail
session=$1
bin=$2
source=$3
run=$source/cmake/wine/run.sh
work=$(mktemp -d /tmp/galemetr-exporters.XXXXXX)
metrics=$work/metrics
mkdir -p "$metrics"
program_pid=""
exporter_pid=""
server_pid=""

say() { echo "exporters: $*"; }
fail() { echo "exporters: FAILED: $*" >&2; exit 1; }

cleanup() {
  local pid
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    timeout 10 "$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null 2>&1 || true
    timeout 10 tail --pid="$program_pid" -f /dev/null || kill "$program_pid" 2>/dev/null || true
  fi
  for pid in "$server_pid" "$exporter_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A port nobody listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Asks every 0.2 s until the command succeeds, at most $1 seconds.
eventually() {
  local seconds=$1
  shift
  local tries=$((seconds * 5))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}

windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

# ---- the program, on a described machine of today where leaky.exe grows toward its GDI quota, one sample a second
printf '[GaleMetr]\r\nTest Seconds=1\r\nMetrics Folder=%s\r\n' "$(windows_path "$metrics")" >"$work/GUSTVANE.INI"
GALEMETR_INI=$(windows_path "$work/GUSTVANE.INI") \
  GALEMETR_PROBE=$(windows_path "$source/scenarios/host-gdi-leak.scn") \
  "$run" "$session" "$bin/galemetr.exe" >"$work/program.log" 2>&1 &
program_pid=$!
prom=$metrics/galemetr-1.prom  # the file of Wine's one session
eventually 20 test -s "$prom" || fail "no galemetr-1.prom within 20 s"
say "the program writes $prom"

# ---- promtool's own check of the file as the program wrote it
promtool check metrics <"$prom" || fail "promtool check metrics refused the file"
say "promtool check metrics accepts it"

# ---- a reader that parses the whole file as fast as it can for 4.5 s, over at least three renewals
python3 - "$prom" <<'PY' || fail "a reader saw a file that was not whole"
import re, sys, time
path = sys.argv[1]
# Every family the file may hold, in its order; those always there on this machine are marked.
order = ['build_info*', 'samples_total*', 'last_sample_timestamp_seconds*', 'sample_interval_seconds*',
         'memory_free_bytes*', 'memory_total_bytes*', 'memory_physical_bytes*', 'memory_alarm_threshold_bytes*',
         'used_ratio*', 'alarm_threshold_ratio*', 'alarm_active*', 'session_gui_objects*',
         'session_gui_objects_limit*', 'session_gui_objects_full_seconds', 'process_gui_objects_max*',
         'process_gui_objects_quota*', 'process_gui_objects_full_seconds', 'process_info*']
families = ['galemetr_' + f.rstrip('*') for f in order]
always = ['galemetr_' + f.rstrip('*') for f in order if f.endswith('*')]
sample = re.compile(r'^([a-z_]+)(\{[a-z_]+="(?:[^"\\]|\\.)*"(?:,[a-z_]+="(?:[^"\\]|\\.)*")*\})? [-+0-9.e]+$')
def check(text):
    assert text.endswith('\n'), 'no line end at the end'
    seen, lines = [], text[:-1].split('\n')
    i = 0
    while i < len(lines):
        help_, type_ = lines[i], lines[i + 1] if i + 1 < len(lines) else ''
        name = help_.split(' ')[2] if help_.startswith('# HELP ') else None
        assert name and type_.startswith(f'# TYPE {name} '), f'no HELP and TYPE at line {i + 1}: {help_!r}'
        i += 2
        count = 0
        while i < len(lines) and not lines[i].startswith('#'):
            m = sample.match(lines[i])
            assert m and m.group(1) == name, f'line {i + 1}: {lines[i]!r}'
            i, count = i + 1, count + 1
        assert count > 0, f'{name} has no sample'
        seen.append(name)
    assert seen == [f for f in families if f in seen], f'families out of order: {seen}'
    assert all(f in seen for f in always), f'families missing: {set(always) - set(seen)}'
    return next(l for l in lines if l.startswith('galemetr_samples_total{session="1"} '))
reads, renewals, until = 0, set(), time.monotonic() + 4.5
while time.monotonic() < until:
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8')
    reads += 1
    try:
        renewals.add(check(text))
    except AssertionError as e:
        sys.exit(f'read {reads}: {e}')
assert reads >= 1000, f'only {reads} reads'
assert len(renewals) >= 3, f'the file was renewed only {len(renewals)} times in 4.5 s'
print(f'exporters: {reads} reads, every one whole, over {len(renewals)} samples')
PY

# ---- a second session's file beside it, as the program in session 2 writes it (Wine has one session: the
# text is this session's with the other number), so that the collector reads two files of one folder
sed 's/session="1"/session="2"/' "$prom" >"$metrics/galemetr-2.prom"
cp "$metrics/galemetr-2.prom" "$work/second-session.prom"

# ---- node_exporter with only its textfile collector, pointed at the folder
exporter_port=$(free_port)
prometheus-node-exporter --web.listen-address="127.0.0.1:$exporter_port" --collector.disable-defaults \
  --collector.textfile --collector.textfile.directory="$metrics" >"$work/node_exporter.log" 2>&1 &
exporter_pid=$!
eventually 10 curl -sf "http://127.0.0.1:$exporter_port/metrics" -o "$work/served" ||
  fail "node_exporter did not answer on 127.0.0.1:$exporter_port: $(tail -3 "$work/node_exporter.log")"
grep -qx 'node_textfile_scrape_error 0' "$work/served" || fail "node_exporter: $(grep textfile "$work/served")"
# Every series of both files is served, none twice (node_exporter sorts the labels and writes figures its own way).
python3 - "$prom" "$metrics/galemetr-2.prom" "$work/served" <<'PY' || fail "node_exporter does not serve the files' series"
import re, sys
def series(path):
    found = {}
    for line in open(path, encoding='utf-8'):
        m = re.match(r'^(galemetr_[a-z_]+)(?:\{(.*)\})? (\S+)$', line.strip())
        if m:
            labels = tuple(sorted(re.findall(r'([a-z_]+)="([^"]*)"', m.group(2) or '')))
            found[(m.group(1), labels)] = float(m.group(3))
    return found
first, second, served = series(sys.argv[1]), series(sys.argv[2]), series(sys.argv[3])
assert not set(first) & set(second), 'the two sessions share series'
assert set(first) | set(second) == set(served), (set(first) | set(second)) ^ set(served)
key = ('galemetr_memory_total_bytes', (('session', '1'),))
assert served[key] == first[key] == 19864223744, served[key]
print(f'exporters: node_exporter serves all {len(served)} series of two sessions, node_textfile_scrape_error 0')
PY

# ---- a Prometheus server scraping node_exporter every second, answering a query through its HTTP API
server_port=$(free_port)
cat >"$work/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $source/docs/galemetr-alerts.yml
scrape_configs:
  - job_name: windows
    static_configs:
      - targets: ['127.0.0.1:$exporter_port']
YAML
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
  --web.listen-address="127.0.0.1:$server_port" >"$work/prometheus.log" 2>&1 &
server_pid=$!
query() {
  curl -sf "http://127.0.0.1:$server_port/api/v1/query" --data-urlencode "query=$1" -o "$work/answer" &&
    python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))["data"]["result"]; print(r[0]["value"][1] if r else "")' \
      "$work/answer"
}
answers() { [ "$(query "$1")" = "$2" ]; }
eventually 30 answers 'galemetr_memory_total_bytes{job="windows",session="1"}' 19864223744 ||
  fail "Prometheus did not answer the program's figure: $(cat "$work/answer" 2>/dev/null; tail -3 "$work/prometheus.log")"
answers 'galemetr_build_info{machine="host",version="1.3"}' 1 || fail "Prometheus: $(cat "$work/answer")"
answers 'count(galemetr_build_info)' 2 || fail "Prometheus: $(cat "$work/answer")"
answers 'count(galemetr_used_ratio)' 6 || fail "Prometheus: $(cat "$work/answer")"
say "Prometheus on 127.0.0.1:$server_port answers galemetr_memory_total_bytes 19864223744 scraped from node_exporter"
curl -sf "http://127.0.0.1:$server_port/api/v1/rules" | grep -q '"name":"GaleMetrProcessNearGuiQuota"' ||
  fail "Prometheus did not load docs/galemetr-alerts.yml"
curl -sf "http://127.0.0.1:$server_port/api/v1/rules" | grep -q '"health":"err"' &&
  fail "a rule of docs/galemetr-alerts.yml fails to evaluate"
say "Prometheus loaded the rules of docs/galemetr-alerts.yml, every one healthy"
# leaky.exe is forecast to reach its quota in about four minutes once eight samples are in: the rule fires.
eventually 30 answers 'count(ALERTS{alertname="GaleMetrProcessNearGuiQuota",alertstate="firing",process="leaky.exe",pid="6160",kind="gdi",session="1"})' 1 ||
  fail "the process alert did not fire: $(curl -sf "http://127.0.0.1:$server_port/api/v1/alerts")"
say "Prometheus fires GaleMetrProcessNearGuiQuota for leaky.exe (pid 6160)"

# ---- the program quits: its file goes, and nothing of ours is left in the folder
"$run" "$session" "$bin/window_snapshot.exe" close "GVT 1.3" >/dev/null 2>&1 || fail "could not close the program"
timeout 20 tail --pid="$program_pid" -f /dev/null || fail "the program did not end when closed"
wait "$program_pid" || fail "the program ended with status $?"
program_pid=""
[ "$(ls -A "$metrics")" = galemetr-2.prom ] || fail "in the metrics folder after quit: $(ls -A "$metrics")"
cmp -s "$metrics/galemetr-2.prom" "$work/second-session.prom" || fail "the other session's file was changed"
say "the program quit and removed its own file; the other session's is there byte for byte"
