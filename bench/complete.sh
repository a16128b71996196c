#!/usr/bin/env bash
# How long one TAB takes: `trovik __complete collections get ""` against a dynamic C
# hello-world (gcc -O2, prints one line), the floor of a dynamically linked program:
#   1. with no cache file (goal 1.3x);
#   2. answered from a fresh cache of 500 collections (goal 1.4x).
# The account points at a port where nothing listens, and the run stops if the second answer
# lacks the cached IDs: completion never waits for the network.
#
#   bench/complete.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik)
# Environment: ROUNDS, RUNS, WARMUP (see bench/lib.sh).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
bench_hello
cd "$scratch"

export TROVIK_API_KEY=bench-key TROVIK_API_URL=http://127.0.0.1:9
complete="$trovik __complete collections get \"\""

# No cache: an empty home.
export HOME=$scratch/empty XDG_CACHE_HOME=$scratch/empty/cache
mkdir -p "$HOME"
bench_faults empty "$hello" "$complete"
GOAL=1.3 bench_compare empty "$hello" "$complete"

export HOME=$scratch/home XDG_CACHE_HOME=$scratch/home/cache
bench_cache_collections 500
"$trovik" __complete collections get "" 2>/dev/null | grep -q '^1500	Collection number 500$' ||
  { echo "complete.sh: $trovik does not answer from the cache" >&2; exit 1; }
bench_faults cached "$complete"
GOAL=1.4 bench_compare cached "$hello" "$complete"

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
