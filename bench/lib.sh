# Shared pieces of the bench scripts (sourced, not run):
#   bench_init [BUILD [PROG]] checks the tools; sets $build (default: build), $trovik (default:
#                             $build/trovik), $fake and $scratch (removed on exit)
#   bench_hello               builds $hello: a dynamically linked C hello-world (gcc -O2) that
#                             prints one line, the floor of any program that loads libc.so
#   bench_fake [SCRIPT [ARG...]] starts the fake platform on 127.0.0.1 (optionally with a script
#                             and more fake_platform arguments); sets $api_url and exports the
#                             account variables for trovik
#   bench_cache_collections N writes a fresh completion cache of N collections (IDs 1001 on,
#                             "Collection number <i>") for the account of TROVIK_API_URL and
#                             TROVIK_API_KEY under $XDG_CACHE_HOME
#   bench_compare NAME CMD... short alternating hyperfine rounds of the commands (the first is
#                             the reference); prints each command's median and fastest time over
#                             every run, and its ratio to the reference: the median over the
#                             rounds of the ratio of the two medians within a round. Appends to
#                             $scratch/table. With GOAL=x, the second command's ratio is checked
#                             against x.
#   bench_faults NAME CMD...  the page faults of each command (/usr/bin/time -v, median of 5)
#   bench_peak_rss NAME CMD   median peak resident set size (/usr/bin/time -v, 5 runs) of a shell
#                             command; with GOAL_MB=x, checked against x megabytes
#   bench_instructions NAME CMD  instructions a shell command line executes, the dynamic
#                             loader's included (callgrind's "Collected", median of 3 runs:
#                             threads make it move by a few hundred); with GOAL_M=x, checked
#                             against x million
#
# Environment: ROUNDS (alternating rounds, default 40), RUNS (runs per command per round,
# default 5), WARMUP (default 2), SHELL_MODE=1 to run commands through a shell (needed for
# pipes; hyperfine subtracts the shell's own start-up).

bench_init() {
  build=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../build}" && pwd)
  trovik="$build/trovik"
  [[ -n ${2:-} ]] && trovik=$(realpath "$2")
  fake="$build/tests/fake_platform"
  for tool in hyperfine curl gcc python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
  done
  [[ -x $trovik ]] || { echo "bench: $trovik not built" >&2; exit 1; }
  scratch=$(mktemp -d)
  fake_pid=
  trap bench_cleanup EXIT
  : >"$scratch/table"
  echo "== $(uptime)"
}

bench_cleanup() {
  [[ -n ${fake_pid:-} ]] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$scratch"
}

bench_hello() {
  printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$scratch/hello.c"
  gcc -O2 -o "$scratch/hello" "$scratch/hello.c"
  hello="$scratch/hello"
}

bench_fake() {
  [[ -x $fake ]] || { echo "bench: $fake not built" >&2; exit 1; }
  local args=()
  [[ -n ${1:-} ]] && args=(--script "$1")
  (($# > 1)) && args+=("${@:2}")
  mkfifo "$scratch/keepalive"
  "$fake" "${args[@]}" <"$scratch/keepalive" >"$scratch/fake.out" 2>"$scratch/fake.err" &
  fake_pid=$!
  exec 3>"$scratch/keepalive"  # the fake serves until this closes
  for _ in $(seq 200); do
    [[ -s $scratch/fake.out ]] && break
    sleep 0.05
  done
  api_url=$(sed -E 's/.*"api_url":"([^"]+)".*/\1/' "$scratch/fake.out")
  [[ $api_url == http://127.0.0.1:* ]] || { echo "bench: fake platform did not start" >&2; exit 1; }
  export TROVIK_API_KEY=bench-key TROVIK_API_URL="$api_url"
  unset TROVIK_CONFIG
}

bench_cache_collections() {
  # The account's cache folder: the API host, "-", the first 8 hex digits of the key's SHA-256.
  local host=${TROVIK_API_URL#*://} i
  host=${host%%/*}
  local dir
  dir=$XDG_CACHE_HOME/trovik/completions/$host-$(printf '%s' "$TROVIK_API_KEY" | sha256sum | cut -c1-8)
  mkdir -p "$dir"
  {
    printf '{"items":['
    for ((i = 1; i <= $1; i++)); do
      ((i > 1)) && printf ','
      printf '{"id":"%d","name":"Collection number %d"}' "$((1000 + i))" "$i"
    done
    printf '],"fetched_at":"%s"}' "$(date --rfc-3339=seconds | tr ' ' T)"
  } >"$dir/collections.json"
}

bench_compare() {
  local name=$1
  shift
  local rounds=${ROUNDS:-40} round i
  local shell_flag=(-N)
  [[ ${SHELL_MODE:-0} == 1 ]] && shell_flag=()
  for ((round = 0; round < rounds; round++)); do
    # Short rounds, the order flipping every round: the two sides of a round run within a few
    # milliseconds of each other, under the same conditions of the machine.
    local cmds=("$@")
    if ((round % 2 == 1)); then
      cmds=()
      for ((i = $#; i >= 1; i--)); do cmds+=("${!i}"); done
    fi
    hyperfine "${shell_flag[@]}" --style none --warmup "${WARMUP:-2}" --runs "${RUNS:-5}" \
      --export-json "$scratch/$name.$round.json" "${cmds[@]}" >/dev/null
  done
  python3 - "$name" "$scratch/table" "$@" "$scratch/$name".*.json <<'EOF'
import json, os, statistics, sys
name, table = sys.argv[1], sys.argv[2]
rest = sys.argv[3:]
files = [a for a in rest if a.endswith(".json") and "/" in a and a.rsplit(".", 2)[-2].isdigit()]
cmds = [a for a in rest if a not in files]
times = {c: [] for c in cmds}
ratios = {c: [] for c in cmds}  # each round's median over the reference's
for f in files:
    rounds = {r["command"]: r["times"] for r in json.load(open(f))["results"]}
    base = statistics.median(rounds[cmds[0]])
    for c in cmds:
        times[c].extend(rounds[c])
        ratios[c].append(statistics.median(rounds[c]) / base)
goal = os.environ.get("GOAL")
lines = []
for i, c in enumerate(cmds):
    m = statistics.median(times[c])
    ratio = statistics.median(ratios[c])
    verdict = ""
    if goal and i == 1:
        verdict = f"  [goal <= {goal}: {'met' if ratio <= float(goal) else 'MISSED'}]"
    lines.append(f"{name:>10}  median {m * 1000:8.2f} ms  min {min(times[c]) * 1000:8.2f} ms  "
                 f"x{ratio:5.2f}{verdict}  ({len(times[c])} runs)  {c}")
print("\n".join(lines))
open(table, "a").write("\n".join(lines) + "\n")
EOF
}

bench_faults() {
  # Page faults are what a start-up's time mostly goes to on these machines (bench/README.md), and
  # unlike wall times they are the same from run to run.
  local name=$1 cmd i n
  shift
  for cmd in "$@"; do
    n=()
    for i in 1 2 3 4 5; do
      eval "/usr/bin/time -v -o '$scratch/time.txt' $cmd" >/dev/null 2>&1
      n+=("$(sed -nE 's/.*Minor \(reclaiming a frame\) page faults: ([0-9]+).*/\1/p' "$scratch/time.txt")")
    done
    local line
    line=$(printf '%10s  page faults %5s  %s' "$name" "$(printf '%s\n' "${n[@]}" | sort -n | sed -n 3p)" "$cmd")
    echo "$line"
    echo "$line" >>"$scratch/table"
  done
}

bench_peak_rss() {
  local name=$1 cmd=$2 i kb=()
  for i in 1 2 3 4 5; do
    /usr/bin/time -v -o "$scratch/time.txt" sh -c "$cmd" >/dev/null 2>&1
    kb+=("$(sed -nE 's/.*Maximum resident set size \(kbytes\): ([0-9]+).*/\1/p' "$scratch/time.txt")")
  done
  local median
  median=$(printf '%s\n' "${kb[@]}" | sort -n | sed -n 3p)
  local line
  line=$(awk -v kb="$median" -v n="$name" -v c="$cmd" -v goal="${GOAL_MB:-}" 'BEGIN {
    verdict = goal == "" ? "" : sprintf("  [goal <= %s MB: %s]", goal, kb / 1024 <= goal ? "met" : "MISSED")
    printf "%10s  peak RSS %7.1f MB%s  %s", n, kb / 1024, verdict, c }')
  echo "$line"
  echo "$line" >>"$scratch/table"
}

bench_instructions() {
  command -v valgrind >/dev/null || { echo "bench: valgrind is not installed" >&2; exit 1; }
  local name=$1 cmd=$2 i n=()
  for i in 1 2 3; do
    n+=("$(eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $cmd" 2>&1 >/dev/null |
             sed -nE 's/.*Collected : ([0-9]+).*/\1/p')")
  done
  local median
  median=$(printf '%s\n' "${n[@]}" | sort -n | sed -n 2p)
  [[ -n $median ]] || { echo "bench: callgrind counted nothing for $cmd" >&2; exit 1; }
  local line
  line=$(awk -v n="$name" -v c="$cmd" -v count="$median" -v goal="${GOAL_M:-}" 'BEGIN {
    m = count / 1e6
    verdict = goal == "" ? "" : sprintf("  [goal <= %s M: %s]", goal, m <= goal ? "met" : "MISSED")
    printf "%10s  instructions %7.2f M%s  %s", n, m, verdict, c }')
  echo "$line"
  echo "$line" >>"$scratch/table"
}
