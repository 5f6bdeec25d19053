#!/usr/bin/env bash
# Start-up cost of brv against a trivial C++ program, measured in the same run.
#
#   bench/startup.sh [RUNS]      (default 60 runs of each command)
#
# Builds a C++ program that prints one line (with the same compiler and the
# same C++ runtime as brv), then runs it and each brv command below RUNS
# times, in interleaved rounds so that machine noise hits all alike, and
# prints each command's median wall time and its ratio to the trivial
# program. None of these commands sends a request or touches a keyring, so
# none should load more than the program itself: the goal is a ratio of at
# most 1.3 for each. BRV overrides the binary (default: build/brv); CXX the
# compiler (default: c++).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
brv="${BRV:-${BRV_BUILD_DIR:-$root/build}/brv}"
runs="${1:-60}"
goal=1.3

if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  echo "usage: bench/startup.sh [RUNS]   (RUNS >= 1)" >&2
  exit 2
fi
if [ ! -x "$brv" ]; then
  echo "bench: no brv at $brv; build it first (scripts/build)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/trivial.cc" <<'EOF'
#include <iostream>
int main() { std::cout << "trivial 1.0" << std::endl; }
EOF
"${CXX:-c++}" -std=c++20 -O2 -o "$work/trivial" "$work/trivial.cc"

# brv runs with a fresh home, as on a machine where it was just installed.
mkdir -p "$work/home"
export HOME="$work/home" BRIVEL_HOME="$work/home/brivel"
unset BRIVEL_CLI_EXPERIMENTS BRIVEL_ENV COMPLETE BRV_COMPLETE_PAYLOAD

# A dynamic completion request for `brv work<Tab>`: {"version":1,"args":["brv","work"]}.
payload="$(printf '%s' '{"version":1,"args":["brv","work"]}' | base64 -w0)"

# The commands, in the order printed; cmd_0 is the yardstick.
labels=(
  "trivial C++ program"
  "brv --version"
  "brv --help"
  "brv workers deploy --help"
  "brv usage error"
  "brv completion request"
  "brv completion (COMPLETE)"
)
cmd_0() { "$work/trivial"; }
cmd_1() { "$brv" --version; }
cmd_2() { "$brv" --help; }
cmd_3() { "$brv" workers deploy --help; }
cmd_4() { "$brv" workers --no-such-option; }
cmd_5() { BRV_COMPLETE_PAYLOAD="$payload" "$brv"; }
cmd_6() { COMPLETE=bash "$brv" -- brv work; }

# Microseconds taken by one run of command $1 (output discarded).
run_us() {
  local start end
  start=$EPOCHREALTIME
  "cmd_$1" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

# Warm the page cache.
for i in "${!labels[@]}"; do "cmd_$i" >/dev/null 2>&1 || true; done

declare -a samples
for ((r = 0; r < runs; r++)); do
  for i in "${!labels[@]}"; do
    samples[$i]+="$(run_us "$i") "
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

base="$(echo "${samples[0]}" | median)"
printf 'runs per command: %d (median wall time)\n' "$runs"
for i in "${!labels[@]}"; do
  us="$(echo "${samples[$i]}" | median)"
  if [ "$i" -eq 0 ]; then
    printf '%-28s %8d us\n' "${labels[$i]}" "$us"
  else
    awk -v l="${labels[$i]}" -v u="$us" -v b="$base" -v g="$goal" 'BEGIN {
      r = u / b
      printf "%-28s %8d us   ratio %.2f   (goal <= %s: %s)\n", l, u, r, g, (r > g ? "missed" : "met")
    }'
  fi
done
