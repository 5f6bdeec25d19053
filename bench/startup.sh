#!/usr/bin/env bash
# Start-up cost of brv measured against curl in the same run.
#
#   bench/startup.sh [RUNS]      (default 300 runs of each command)
#
# Runs `brv --version`, `brv --help` and `curl --version` RUNS times each, in
# interleaved rounds so that machine noise hits all three alike, and prints
# the mean time per run and the ratio brv/curl. The goal is a ratio of at
# most 1: brv starts no slower than curl. BRV overrides the binary
# (default: build/brv).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
brv="${BRV:-${BRV_BUILD_DIR:-$root/build}/brv}"
runs="${1:-300}"
rounds=3

if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt "$rounds" ]; then
  echo "usage: bench/startup.sh [RUNS]   (RUNS >= $rounds)" >&2
  exit 2
fi
if [ ! -x "$brv" ]; then
  echo "bench: no brv at $brv; build it first (scripts/build)" >&2
  exit 1
fi
curl_bin="$(command -v curl || true)"
if [ -z "$curl_bin" ]; then
  echo "bench: curl is not installed (scripts/bootstrap installs it)" >&2
  exit 1
fi

per_round=$((runs / rounds))
total=$((per_round * rounds))

# Nanoseconds taken by $per_round runs of the command.
loop_ns() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < per_round; i++)); do
    "$@" >/dev/null 2>&1 || true
  done
  end=$(date +%s%N)
  echo $((end - start))
}

# Warm the page cache for all three.
"$brv" --version >/dev/null 2>&1 || true
"$brv" --help >/dev/null 2>&1 || true
"$curl_bin" --version >/dev/null 2>&1 || true

curl_ns=0
version_ns=0
help_ns=0
for ((r = 0; r < rounds; r++)); do
  curl_ns=$((curl_ns + $(loop_ns "$curl_bin" --version)))
  version_ns=$((version_ns + $(loop_ns "$brv" --version)))
  help_ns=$((help_ns + $(loop_ns "$brv" --help)))
done

awk -v n="$total" -v c="$curl_ns" -v v="$version_ns" -v h="$help_ns" 'BEGIN {
  printf "runs per command: %d\n", n
  printf "%-16s %10.1f us/run\n", "curl --version", c / n / 1000
  printf "%-16s %10.1f us/run   ratio %.2f\n", "brv --version", v / n / 1000, v / c
  printf "%-16s %10.1f us/run   ratio %.2f\n", "brv --help", h / n / 1000, h / c
}'
