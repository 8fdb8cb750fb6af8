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

# ---- The count for the last line: every GoogleTest test of both trees, and each further check as one.
passed=0
failed=0
# Adds the tests of the ctest run just made in the tree; a run that failed with no failed test (a runner that
# ended without its summary) counts as one failure.
count_tests() {
  local counts
  # A failed test's result line ("[  FAILED  ] Suite.Name (12 ms)") comes once in every output mode; the runners'
  # brief mode leaves out the count of failed tests.
  counts=$(awk '/^\[  PASSED  \] [0-9]+ test/ { p += $4 } /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { f += 1 }
                END { print p + 0, f + 0 }' "$1/Testing/Temporary/LastTest.log" 2>/dev/null || echo "0 0")
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
  if [ "$2" -ne 0 ] && [ "${counts#* }" -eq 0 ]; then failed=$((failed + 1)); fi
}
count_check() { if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }

status=0
echo "== native tests"
result=0
ctest --test-dir "$top/build/native" --output-on-failure -j "${GALEMETR_JOBS:-$(nproc)}" || result=1
print_summaries "$top/build/native"
count_tests "$top/build/native" $result
status=$((status | result))
echo "== Windows tests under Wine, one entry per test file"
echo "   starting a Wine session: a private display and a copy of the prefix build/win/wine/template (the first"
echo "   run makes the template: about 20 s; then about 3 s)"
result=0
ctest --test-dir "$top/build/win" --output-on-failure || result=1
print_summaries "$top/build/win"
count_tests "$top/build/win" $result
status=$((status | result))
echo "== the example alert rules, checked and proved by promtool"
result=0
{ promtool check rules "$top/docs/galemetr-alerts.yml" &&
  promtool test rules "$top/tests/prometheus/galemetr-alerts-test.yml"; } || result=1
count_check $result
status=$((status | result))
echo "== the Windows download"
result=0
{ "$top/scripts/package.sh" && "$top/scripts/check-package.sh"; } || result=1
count_check $result
status=$((status | result))

# ---- Fuzzing: each libFuzzer target for a bounded count of inputs (seconds, not minutes).
echo "== fuzz targets"
result=0
"$top/scripts/fuzz.sh" || result=1
count_check $result
status=$((status | result))
echo "test: $passed passed, $failed failed (the GoogleTest tests of both trees; the alert rules, the download and the fuzz run one each)"
exit $status
