#!/usr/bin/env bash
# Installs what building and testing GaleMetr needs on Debian or Ubuntu, only what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb x11-utils
  # DejaVu Sans Mono, the fixed outline face the program asks for first above 96 DPI, so that it is the same
  # whatever other fonts the machine has (Wine's own fixed faces are bitmaps only).
  fonts-dejavu-core
  clang libclang-rt-14-dev
  prometheus prometheus-node-exporter curl
  # A real monitoring agent running the check, and the plugin library that reads its line back.
  nagios4-core python3-nagiosplugin
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

# Root installs; anyone else through sudo, which drops the environment: DEBIAN_FRONTEND goes through env.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
install_command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
cannot_install() {
  echo "setup: $1, so the missing packages cannot be installed: ${missing[*]}" >&2
  echo "setup: install them as root, then run this command again:" >&2
  echo "    $install_command" >&2
  exit 2
}
if [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
  cannot_install "you are not root and sudo is not installed"
fi

# apt's own output (some 900 lines on a new machine) goes to a log, shown only when a step fails; the terminal gets
# one line per step and, while packages are unpacked and set up, a count every 10 s.
# The log is made once sudo has let you in, and goes at the end unless a failed step names it.
log=
keep_log=0
trap '[ -z "$log" ] || [ "$keep_log" -eq 1 ] || rm -f "$log"' EXIT
run_logged() {
  local what=$1 started=$SECONDS pid
  shift
  "$@" >>"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if (( (SECONDS - started) % 10 == 0 )); then
      echo "setup:     ... $(grep -c '^Setting up ' "$log") set up so far, $((SECONDS - started)) s"
    fi
  done
  if ! wait "$pid"; then
    tail -n 30 "$log" >&2
    keep_log=1
    cannot_install "$what failed (its whole output: $log)"
  fi
}
# sudo asks for its password here, before the output is sent to the log.
[ ${#as_root[@]} -eq 0 ] || sudo -v || cannot_install "sudo did not let you in"
log=$(mktemp "${TMPDIR:-/tmp}/galemetr-setup.XXXXXX.log")
echo "setup: installing ${#missing[@]} packages and what they need: ${missing[*]} (apt's output: $log)"
started=$SECONDS
run_logged "apt-get update" "${as_root[@]}" apt-get update
run_logged "apt-get install" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: installed $(grep -c '^Setting up ' "$log") packages in $((SECONDS - started)) s"
