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
# most 1.3 for each, and of at most 2.0 for the completion requests (every
# TAB of a shell starts brv anew). BRV overrides the binary (default:
# build/brv); CXX the compiler (default: c++).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
brv="${BRV:-${BRV_BUILD_DIR:-$root/build}/brv}"
runs="${1:-60}"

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

# One whose completer reads a cache file: the webhook keys of a worker.
worker=0f8fad5b-d9cb-469f-a165-70867728950e
mkdir -p "$BRIVEL_HOME/cache/workers"
printf '%s' '["orders","payments","refunds"]' >"$BRIVEL_HOME/cache/workers/webhook-keys-prod-$worker.json"
cached_payload="$(printf '{"version":1,"args":["brv","workers","webhooks","verification","enable","--worker-id","%s",""]}' \
  "$worker" | base64 -w0)"

# The commands, in the order printed; cmd_0 is the yardstick.
labels=(
  "trivial C++ program"
  "brv --version"
  "brv --help"
  "brv workers deploy --help"
  "brv usage error"
  "brv completion request"
  "brv completion (cached IDs)"
  "brv completion (COMPLETE)"
  "/bin/true"
)
# The goal of each command's ratio (none for the yardsticks). The COMPLETE
# request is also held against /bin/true, the program a shell would run if
# completion cost nothing.
goals=(0 1.3 1.3 1.3 1.3 2.0 2.0 2.0 0)
true_index=8
complete_index=7
cmd_0() { "$work/trivial"; }
cmd_1() { "$brv" --version; }
cmd_2() { "$brv" --help; }
cmd_3() { "$brv" workers deploy --help; }
cmd_4() { "$brv" workers --no-such-option; }
cmd_5() { BRV_COMPLETE_PAYLOAD="$payload" "$brv"; }
cmd_6() { BRV_COMPLETE_PAYLOAD="$cached_payload" "$brv"; }
cmd_7() { COMPLETE=bash "$brv" -- brv work; }
cmd_8() { /bin/true; }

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

ratio_line() {
  awk -v l="$1" -v u="$2" -v b="$3" -v g="$4" 'BEGIN {
    r = u / b
    printf "%-36s %8d us   ratio %.2f (goal <= %s)%s\n", l, u, r, g, (r > g ? "   OVER" : "")
  }'
}

base="$(echo "${samples[0]}" | median)"
true_us="$(echo "${samples[$true_index]}" | median)"
printf 'runs per command: %d (median wall time; ratios against the trivial C++ program)\n' "$runs"
for i in "${!labels[@]}"; do
  us="$(echo "${samples[$i]}" | median)"
  if [ "$i" -eq 0 ] || [ "$i" -eq "$true_index" ]; then
    printf '%-36s %8d us\n' "${labels[$i]}" "$us"
  else
    ratio_line "${labels[$i]}" "$us" "$base" "${goals[$i]}"
  fi
done
ratio_line "${labels[$complete_index]} vs /bin/true" "$(echo "${samples[$complete_index]}" | median)" "$true_us" 2.0
