#!/usr/bin/env bash
# Times the MCP server against the fake platform (127.0.0.1 only):
#   1. a whole `trovik mcp serve` run answering initialize + tools/list (start to exit), with
#      hyperfine;
#   2. 100 get_project calls made one after another on one running server (each call waits for
#      the previous answer), timed inside a small driver, repeated a few times.
#
# Usage: bench/mcp_bench.sh [build-dir]   (default: build)
set -euo pipefail

build=${1:-build}
[ -d "$build" ] || { echo "no build directory $build" >&2; exit 1; }
trovik="$(realpath "$build/trovik")"
fake="$(realpath "$build/tests/fake_platform")"
for f in "$trovik" "$fake"; do
  [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
fake_pid=
cleanup() {
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/script.json" <<'EOF'
{"seed": {"/api/public/projects": [{"id": 42, "name": "Bench project", "position": 1}]}}
EOF
mkfifo "$work/fake_in"
"$fake" --script "$work/script.json" <"$work/fake_in" >"$work/fake_out" &
fake_pid=$!
exec 3>"$work/fake_in"  # the fake serves until this closes
for _ in $(seq 100); do [ -s "$work/fake_out" ] && break; sleep 0.05; done
api_url=$(sed -n 's/.*"api_url":"\([^"]*\)".*/\1/p' "$work/fake_out")
[ -n "$api_url" ] || { echo "the fake platform did not start" >&2; exit 1; }

export HOME="$work" TROVIK_API_KEY=bench-key TROVIK_API_URL="$api_url"
cd "$work"

cat >"$work/list.jsonl" <<'EOF'
{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}
{"jsonrpc":"2.0","method":"notifications/initialized"}
{"jsonrpc":"2.0","id":2,"method":"tools/list"}
EOF

echo "== initialize + tools/list (whole process)"
hyperfine --warmup 5 --runs 50 "$trovik mcp serve <$work/list.jsonl >/dev/null"

echo
echo "== 100 sequential get_project calls on one server"
python3 - "$trovik" <<'EOF'
import json, statistics, subprocess, sys, time

server = subprocess.Popen([sys.argv[1], "mcp", "serve"], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, text=True, bufsize=1)

def ask(message):
    server.stdin.write(json.dumps(message) + "\n")
    server.stdin.flush()
    if "id" in message:
        return json.loads(server.stdout.readline())

ask({"jsonrpc": "2.0", "id": 0, "method": "initialize",
     "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                "clientInfo": {"name": "bench", "version": "1"}}})
ask({"jsonrpc": "2.0", "method": "notifications/initialized"})

call = {"jsonrpc": "2.0", "method": "tools/call",
        "params": {"name": "get_project", "arguments": {"id": "42"}}}
runs = []
for run in range(6):
    start = time.perf_counter()
    for i in range(100):
        answer = ask(dict(call, id=i + 1))
        if answer["result"].get("isError"):
            sys.exit("call failed: " + json.dumps(answer))
    elapsed = time.perf_counter() - start
    if run > 0:  # the first run warms up (libcurl is loaded on the first call)
        runs.append(elapsed)
server.stdin.close()
server.wait()
ms = [r * 1000 for r in runs]
print(f"100 calls: mean {statistics.mean(ms):.1f} ms, min {min(ms):.1f} ms, "
      f"max {max(ms):.1f} ms over {len(ms)} runs "
      f"({statistics.mean(ms) / 100:.2f} ms per call)")
EOF
