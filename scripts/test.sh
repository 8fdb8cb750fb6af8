#!/usr/bin/env bash
# Sets up the machine, builds both trees and runs every test: the native core tests, then the Windows
# tests under Wine in Xvfb (with the metrics file against the real node_exporter and Prometheus), then the
# example alert rules, then the Windows download (made and checked). Exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup-machine.sh"
"$top/scripts/build.sh"

# Prints each GoogleTest runner's own summary from the log of the ctest run just made.
print_summaries() {
  local log=$1/Testing/Temporary/LastTest.log
  grep -h -E '^\[(==========|  PASSED  |  FAILED  )\]' "$log" || true
  awk '/^\[  PASSED  \] [0-9]+ test/ { passed += $4; runners++ }
       END { if (runners > 1) printf "   in all: %d tests passed in %d test runners\n", passed, runners }' "$log"
}

status=0
echo "== native tests"
ctest --test-dir "$top/build/native" --output-on-failure -j "${GALEMETR_JOBS:-$(nproc)}" || status=1
print_summaries "$top/build/native"
echo "== Windows tests under Wine, one entry per test file"
echo "   starting a Wine session: a private display and a copy of the prefix build/win/wine/template (the first"
echo "   run makes the template: about 20 s; then about 3 s)"
ctest --test-dir "$top/build/win" --output-on-failure || status=1
print_summaries "$top/build/win"
echo "== the example alert rules, checked and proved by promtool"
{ promtool check rules "$top/docs/galemetr-alerts.yml" &&
  promtool test rules "$top/tests/prometheus/galemetr-alerts-test.yml"; } || status=1
echo "== the Windows download"
{ "$top/scripts/package.sh" && "$top/scripts/check-package.sh"; } || status=1

# ---- Fuzzing: each libFuzzer target for a bounded count of inputs (seconds, not minutes).
echo "== fuzz targets"
"$top/scripts/fuzz.sh" || status=1
exit $status
