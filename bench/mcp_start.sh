#!/usr/bin/env bash
# What starting `trovik mcp serve` costs, as a whole process answering a client's first lines
# from a pipe, then the end of its input:
#   1. `initialize` only: goal <= 4.0 M instructions;
#   2. `initialize`, then `tools/list` (every tool with its schema, about 110 KB): goal <= 8.0 M.
# Instructions with callgrind (the dynamic loader's included; the same from run to run, whatever
# the machine's load), then wall times with hyperfine against a dynamic C hello-world, both run
# through sh. No account and no network: neither answer needs one.
#
#   bench/mcp_start.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik)
# Environment: ROUNDS, RUNS, WARMUP (see bench/lib.sh).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
bench_hello
export HOME=$scratch
unset TROVIK_API_KEY TROVIK_API_URL TROVIK_CONFIG
cd "$scratch"

init=$scratch/initialize.jsonl
list=$scratch/tools_list.jsonl
cat >"$init" <<'LINES'
{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}
{"jsonrpc":"2.0","method":"notifications/initialized"}
LINES
{ cat "$init"; echo '{"jsonrpc":"2.0","id":2,"method":"tools/list"}'; } >"$list"

# Figures of a server that does not answer would mean nothing.
"$trovik" mcp serve <"$init" | grep -q '^{"jsonrpc":"2.0","id":1,"result":{' ||
  { echo "mcp_start.sh: $trovik does not answer initialize" >&2; exit 1; }
"$trovik" mcp serve <"$list" | grep -q '^{"jsonrpc":"2.0","id":2,"result":{"tools":\[{' ||
  { echo "mcp_start.sh: $trovik does not answer tools/list" >&2; exit 1; }

GOAL_M=4.0 bench_instructions init "$trovik mcp serve <$init"
GOAL_M=8.0 bench_instructions list "$trovik mcp serve <$list"

# Wall times: each command runs through `sh -c` for its redirections, the reference too (the
# hello-world fed and drained alike). hyperfine then starts no shell of its own and subtracts
# nothing, so the times include one start of sh; with its shell mode the hello-world came out
# at zero.
bench_compare init "sh -c '$hello <$init >/dev/null'" "sh -c '$trovik mcp serve <$init >/dev/null'"
bench_compare list "sh -c '$hello <$list >/dev/null'" "sh -c '$trovik mcp serve <$list >/dev/null'"

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
