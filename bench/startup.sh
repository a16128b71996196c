#!/usr/bin/env bash
# Start-up cost of trovik, measured with hyperfine:
#   1. `trovik --version` and completion requests beside a static hello-world (the floor of
#      any process) and a C++ hello-world linked as trovik is (the floor of a program that links
#      libc dynamically, as trovik must for dlopen);
#   2. `trovik account --json` against the fake platform beside `curl -s` of the same URL.
# Before timing, it checks that --version and help load none of libcurl, libjq and libarchive.
#
#   bench/startup.sh [build-dir]        (default: build; needs trovik and tests/fake_platform)
#
# Environment: RUNS (default 300) and WARMUP (default 30) pass through to hyperfine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
trovik="$build/trovik"
fake="$build/tests/fake_platform"
runs=${RUNS:-300}
warmup=${WARMUP:-30}

for tool in hyperfine curl g++; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x $trovik ]] || { echo "startup.sh: $trovik not built" >&2; exit 1; }
[[ -x $fake ]] || { echo "startup.sh: $fake not built" >&2; exit 1; }

scratch=$(mktemp -d)
fake_pid=
cleanup() {
  [[ -n $fake_pid ]] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---- Libraries loaded at start-up ----
lazy='libcurl|libjq|libarchive'
echo "== shared objects linked by trovik (ldd)"
ldd "$trovik" | sed 's/^/   /'
if ldd "$trovik" | grep -Eq "$lazy"; then
  echo "FAIL: trovik links one of $lazy at start-up" >&2
  exit 1
fi
for args in "--version" "--help" "help account"; do
  # shellcheck disable=SC2086
  loaded=$(cd "$scratch" && LD_DEBUG=libs "$trovik" $args 2>&1 >/dev/null | grep -E 'find library=' |
             sed -E 's/.*find library=([^ ]+).*/\1/' | sort -u | tr '\n' ' ')
  echo "== trovik $args loads: $loaded"
  if grep -Eq "$lazy" <<<"$loaded"; then
    echo "FAIL: trovik $args loads one of $lazy" >&2
    exit 1
  fi
done

# ---- A static hello-world: the cheapest process this machine can start ----
cat >"$scratch/hello.cc" <<'EOF'
#include <cstdio>
int main() { std::puts("hello"); }
EOF
g++ -O2 -static -o "$scratch/hello" "$scratch/hello.cc"
# The floor for trovik itself, which must link libc dynamically (dlopen): a C++ hello-world
# linked the way trovik is (libc shared, the C++ runtime static, position-dependent).
cat >"$scratch/hello_cxx.cc" <<'EOF'
#include <iostream>
int main() { std::cout << "hello\n"; }
EOF
g++ -O2 -no-pie -static-libstdc++ -static-libgcc -o "$scratch/hello_cxx" "$scratch/hello_cxx.cc"

# ---- Instructions executed, the dynamic loader's included (valgrind counts them exactly;
# wall times on a shared machine are noisy) ----
if command -v valgrind >/dev/null; then
  echo "== instructions executed (callgrind)"
  for args in "$scratch/hello_cxx" "$trovik --version" "$trovik --help" "$trovik __complete ''" \
              "$trovik __complete collections get ''" "$trovik collections create --help"; do
    count=$(cd "$scratch" && eval valgrind --tool=callgrind --callgrind-out-file=/dev/null "$args" \
              2>&1 >/dev/null | sed -nE 's/.*Collected : ([0-9]+).*/\1/p')
    printf '   %10s  %s\n' "$count" "${args#"$build/"}"
  done
fi

# ---- The fake platform, kept alive by a pipe that stays open until we exit ----
mkfifo "$scratch/keepalive"
"$fake" <"$scratch/keepalive" >"$scratch/fake.out" 2>"$scratch/fake.err" &
fake_pid=$!
exec 3>"$scratch/keepalive"
for _ in $(seq 100); do
  [[ -s $scratch/fake.out ]] && break
  sleep 0.05
done
api_url=$(sed -E 's/.*"api_url":"([^"]+)".*/\1/' "$scratch/fake.out")
[[ $api_url == http://127.0.0.1:* ]] || { echo "startup.sh: fake platform did not start" >&2; exit 1; }
echo "== fake platform at $api_url"

export TROVIK_API_KEY=bench-key TROVIK_API_URL="$api_url"
unset TROVIK_CONFIG
cd "$scratch"
"$trovik" account --json >/dev/null  # fails loudly if the account command does not work

echo
echo "== start-up: trovik --version and completion vs a static hello-world"
hyperfine -N --warmup "$warmup" --runs "$runs" \
  --export-markdown "$scratch/startup.md" --export-json "$scratch/startup.json" \
  "$scratch/hello" \
  "$scratch/hello_cxx" \
  "$trovik --version" \
  "$trovik __complete collections ''" \
  "$trovik __complete collections get ''"

echo
echo "== one API call: trovik account --json vs curl -s of the same URL"
hyperfine -N --warmup "$warmup" --runs "$runs" \
  --export-markdown "$scratch/account.md" --export-json "$scratch/account.json" \
  "curl -s -H 'X-Api-Token: bench-key' -H 'Accept: application/json' $api_url/api/public/account" \
  "$trovik account --json"

echo
cat "$scratch/startup.md"
echo
cat "$scratch/account.md"

# Medians resist the noise of a shared machine better than means.
if command -v python3 >/dev/null; then
  echo
  python3 - "$scratch/startup.json" "$scratch/account.json" <<'EOF'
import json, sys
for path in sys.argv[1:]:
    results = json.load(open(path))["results"]
    base = results[0]["median"]
    for r in results:
        print(f"median {r['median'] * 1000:7.2f} ms  user {r['user'] * 1000:6.2f} ms  "
              f"min {r['min'] * 1000:7.2f} ms  "
              f"x{r['median'] / base:4.2f}  {r['command']}")
    print()
EOF
fi
