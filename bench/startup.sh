#!/usr/bin/env bash
# Start-up cost of trovik against the floor of a dynamically linked program:
#   1. `trovik --version` against a dynamic C hello-world (gcc -O2, prints one line): goal 1.2x;
#   2. `trovik account --json` against `curl -s` of the same URL on the fake platform: goal 1.1x.
# Before timing, it checks that --version and help load no shared object but libc (libcurl,
# libjq and libarchive are opened on first use; libm is not linked), and counts the
# instructions of a few start-ups with valgrind when it is installed (exact, unlike wall times).
#
#   bench/startup.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik; needs
#                                              tests/fake_platform)
# Environment: ROUNDS, RUNS, WARMUP (see bench/lib.sh).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
bench_hello
export HOME="$scratch"
cd "$scratch"

# ---- Shared objects loaded at start-up ----
echo "== shared objects linked by trovik (ldd)"
ldd "$trovik" | sed 's/^/   /'
for args in "--version" "--help" "help account"; do
  # shellcheck disable=SC2086
  loaded=$(LD_DEBUG=libs "$trovik" $args 2>&1 >/dev/null | grep -E 'find library=' |
             sed -E 's/.*find library=([^ ;]+).*/\1/' | sort -u | tr '\n' ' ')
  echo "== trovik $args loads: $loaded"
  if grep -Evq '^(libc\.so\.6 )?$' <<<"$loaded"; then
    echo "FAIL: trovik $args loads more than libc" >&2
    exit 1
  fi
done

# ---- Instructions executed, the dynamic loader's included ----
if command -v valgrind >/dev/null; then
  echo "== instructions executed (callgrind)"
  for args in "$hello" "$trovik --version" "$trovik --help" "$trovik __complete ''" \
              "$trovik __complete collections get ''"; do
    count=$(eval valgrind --tool=callgrind --callgrind-out-file=/dev/null "$args" \
              2>&1 >/dev/null | sed -nE 's/.*Collected : ([0-9]+).*/\1/p')
    printf '   %10s  %s\n' "$count" "${args#"$build/"}"
  done
fi

bench_faults version "$hello" "$trovik --version"
GOAL=1.2 bench_compare version "$hello" "$trovik --version"

bench_fake
"$trovik" account --json >/dev/null  # fails loudly if the account command does not work
GOAL=1.1 bench_compare account \
  "curl -s -H 'X-Api-Token: bench-key' -H 'Accept: application/json' $api_url/api/public/account" \
  "$trovik account --json"

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
