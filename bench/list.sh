#!/usr/bin/env bash
# A 10,000-row list page (about 3.3 MB, tests/support/long_list.h) served by the fake platform:
#   1. time: `collections list --json` against `curl -s URL | jq .`, and
#      `collections list --jq '.[].id'` against `curl -s URL | jq '.collections[].id'`
#      (alternating hyperfine rounds, the median of the rounds' ratios), plus the table,
#      --quiet and --raw forms for reference;
#   2. peak memory (/usr/bin/time -v, median of 5) of every output form.
#
#   bench/list.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik; needs
#                                          tests/fake_platform and tests/list_page built)
# Environment: ROUNDS (default 8 here), RUNS (default 10 here), WARMUP (see bench/lib.sh); ROWS
# (default 10000).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
command -v jq >/dev/null || { echo "list.sh: jq is not installed" >&2; exit 1; }

"$build/tests/list_page" "${ROWS:-10000}" >"$scratch/page.json"
jq -Rs '{store: false, routes: [{method: "GET", path: "/api/public/collections",
         reply: {status: 200, body: ., headers: {"Content-Type": "application/json"}}}]}' \
  "$scratch/page.json" >"$scratch/script.json"
echo "== page: $(wc -c <"$scratch/page.json") bytes, ${ROWS:-10000} rows"
bench_fake "$scratch/script.json"
export HOME="$scratch"
cd "$scratch"

url="$api_url/api/public/collections"
curl_cmd="curl -s -H 'X-Api-Token: bench-key' -H 'Accept: application/json' $url"
list="$trovik collections list"
# Fails loudly when the command does not print the whole page.
[[ $($list --jq 'length') == "${ROWS:-10000}" ]] || { echo "list.sh: $list failed" >&2; exit 1; }

# These commands take a tenth of a second or more, and each round measures the shell's own
# start-up again: fewer, longer rounds.
export ROUNDS=${ROUNDS:-8} RUNS=${RUNS:-10}
SHELL_MODE=1 GOAL=0.5 bench_compare json "$curl_cmd | jq ." "$list --json"
SHELL_MODE=1 GOAL=1.0 bench_compare jq "$curl_cmd | jq '.collections[].id'" "$list --jq '.[].id'"
SHELL_MODE=1 bench_compare forms "$curl_cmd | jq ." "$list" "$list --quiet" \
  "$list --jq '.[].name' --raw"

GOAL_MB=25 bench_peak_rss json "$list --json"
GOAL_MB=25 bench_peak_rss table "$list"
GOAL_MB=40 bench_peak_rss jq "$list --jq '.[].id'"
bench_peak_rss quiet "$list --quiet"
bench_peak_rss raw "$list --jq '.[].name' --raw"
bench_peak_rss curl-jq "$curl_cmd | jq ."

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
