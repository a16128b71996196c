#!/usr/bin/env bash
# A 10,000-row list page (about 3.3 MB, tests/support/long_list.h) served by the fake platform:
#   1. time: `collections list --json` against `curl -s URL | jq .`, and
#      `collections list --jq '.[].id'` against `curl -s URL | jq '.collections[].id'`
#      (alternating hyperfine rounds, the median of the rounds' ratios), plus the table,
#      --quiet and --raw forms for reference; the --jq comparison also on a 1,000-row page,
#      where the start-ups (libcurl, jq's compile of its builtins) weigh more than the rows;
#   2. peak memory (/usr/bin/time -v, median of 5) of every output form.
#
#   bench/list.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik; needs
#                                          tests/fake_platform and tests/list_page built)
# Environment: ROUNDS (default 8 here), RUNS (default 10 here), WARMUP (see bench/lib.sh); ROWS
# (default 10000); SMALL_ROWS (default 1000), the rows of the second page, served under the
# path prefix /small (so the account's URL alone tells the two apart).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
command -v jq >/dev/null || { echo "list.sh: jq is not installed" >&2; exit 1; }

rows=${ROWS:-10000} small_rows=${SMALL_ROWS:-1000}
"$build/tests/list_page" "$rows" >"$scratch/page.json"
"$build/tests/list_page" "$small_rows" >"$scratch/small.json"
jq -n --rawfile page "$scratch/page.json" --rawfile small "$scratch/small.json" '
  def route($path; $body): {method: "GET", path: $path,
    reply: {status: 200, body: $body, headers: {"Content-Type": "application/json"}}};
  {store: false, routes: [route("/api/public/collections"; $page),
                          route("/small/api/public/collections"; $small)]}' >"$scratch/script.json"
echo "== pages: $(wc -c <"$scratch/page.json") bytes, $rows rows;" \
  "$(wc -c <"$scratch/small.json") bytes, $small_rows rows"
bench_fake "$scratch/script.json"
export HOME="$scratch"
cd "$scratch"

curl_get="curl -s -H 'X-Api-Token: bench-key' -H 'Accept: application/json'"
curl_cmd="$curl_get $api_url/api/public/collections"
curl_small="$curl_get $api_url/small/api/public/collections"
list="$trovik collections list"
list_small="TROVIK_API_URL=$api_url/small $list"
# Fails loudly when the command does not print the whole page.
[[ $($list --jq 'length') == "$rows" ]] || { echo "list.sh: $list failed" >&2; exit 1; }
[[ $(eval "$list_small --jq length") == "$small_rows" ]] ||
  { echo "list.sh: $list_small failed" >&2; exit 1; }

# These commands take a tenth of a second or more, and each round measures the shell's own
# start-up again: fewer, longer rounds.
export ROUNDS=${ROUNDS:-8} RUNS=${RUNS:-10}
SHELL_MODE=1 GOAL=0.5 bench_compare json "$curl_cmd | jq ." "$list --json"
SHELL_MODE=1 GOAL=1.0 bench_compare "jq-$small_rows" "$curl_small | jq '.collections[].id'" \
  "$list_small --jq '.[].id'"
SHELL_MODE=1 GOAL=1.0 bench_compare "jq-$rows" "$curl_cmd | jq '.collections[].id'" \
  "$list --jq '.[].id'"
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
