#!/usr/bin/env bash
# Sets up the machine, builds galemetr.exe and starts it (under Wine on Linux).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup-machine.sh"
"$top/scripts/build.sh"

exe="$top/build/win/bin/galemetr.exe"
echo "run: built $exe"
if [ "$(uname -s)" != "Linux" ]; then exec "$exe"; fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$exe"
