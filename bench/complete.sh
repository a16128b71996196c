#!/usr/bin/env bash
# How long one TAB takes: hyperfine of `trovik __complete collections get ""` answered from a
# fresh cache of 500 collections, beside a static program that does nothing (the floor any
# process start pays) and `trovik --version`.
#
# Usage: bench/complete.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik)
# Environment: RUNS (default 300) and WARMUP (default 30) pass through to hyperfine.
#
# The request must be answered from the cache alone: the account points at a port where
# nothing listens, and the run stops if the answer lacks the cached IDs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CACHE_HOME=$tmp/cache
export TROVIK_API_KEY=bench-key TROVIK_API_URL=http://127.0.0.1:9
mkdir -p "$HOME"

# The account's cache folder: host, "-", the first 8 hex digits of the key's SHA-256.
key="127.0.0.1:9-$(printf '%s' "$TROVIK_API_KEY" | sha256sum | cut -c1-8)"
dir=$XDG_CACHE_HOME/trovik/completions/$key
mkdir -p "$dir"
{
  printf '{"items":['
  for i in $(seq 1 500); do
    [ "$i" -gt 1 ] && printf ','
    printf '{"id":"%d","name":"Collection number %d"}' "$((1000 + i))" "$i"
  done
  printf '],"fetched_at":"%s"}' "$(date --rfc-3339=seconds | tr ' ' T)"
} > "$dir/collections.json"

program=${2:-$build/trovik}
answers() { "$1" __complete collections get "" 2>/dev/null | grep -q '^1500	Collection number 500$'; }
answers "$program" || { echo "error: $program does not answer from the cache" >&2; exit 1; }

printf 'int main() { return 0; }\n' > "$tmp/hello.cc"
g++ -O2 -static -o "$tmp/hello" "$tmp/hello.cc"

hyperfine -N --warmup "${WARMUP:-30}" --runs "${RUNS:-300}" \
  -n 'static hello (floor)' "$tmp/hello" \
  -n 'trovik --version' "$program --version" \
  -n '__complete collections get ""' "$program __complete collections get \"\""
