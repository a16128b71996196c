#!/usr/bin/env bash
# Peak memory of a large upload: `trovik media upload` of a 1 GiB file (with --progress) against
# the fake platform, measured with /usr/bin/time -v. The file streams from disk, so trovik's
# peak resident size stays far below the file's size. The fake's storage listener drops the
# body as it arrives (--discard-storage-bodies), and its own peak is shown too.
#
#   bench/upload_memory.sh [build-dir]     (default: build; needs trovik and tests/fake_platform)
#
# Environment: SIZE (default 1G, as truncate(1) reads it), LIMIT_MB (default 40): the script
# fails when trovik's peak resident size reaches the limit.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
trovik="$build/trovik"
fake="$build/tests/fake_platform"
size=${SIZE:-1G}
limit_mb=${LIMIT_MB:-40}

[[ -x /usr/bin/time ]] || { echo "upload_memory.sh: /usr/bin/time is not installed" >&2; exit 1; }
[[ -x $trovik ]] || { echo "upload_memory.sh: $trovik not built" >&2; exit 1; }
[[ -x $fake ]] || { echo "upload_memory.sh: $fake not built" >&2; exit 1; }

scratch=$(mktemp -d)
fake_pid=
cleanup() {
  [[ -n $fake_pid ]] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A sparse file: it costs no disk space and reads back as zeros at memory speed.
truncate -s "$size" "$scratch/big.bin"
echo "== file: $(stat -c %s "$scratch/big.bin") bytes"

# ---- The fake platform with one media item to attach the file to ----
cat >"$scratch/script.json" <<'EOF'
{"seed": {"/api/public/media_items": [{"id": 42, "name": "Big", "type": "video"}]}}
EOF
mkfifo "$scratch/keepalive"
"$fake" --discard-storage-bodies --script "$scratch/script.json" \
  <"$scratch/keepalive" >"$scratch/fake.out" 2>"$scratch/fake.err" &
fake_pid=$!
exec 3>"$scratch/keepalive"
for _ in $(seq 100); do
  [[ -s $scratch/fake.out ]] && break
  sleep 0.05
done
api_url=$(sed -E 's/.*"api_url":"([^"]+)".*/\1/' "$scratch/fake.out")
[[ $api_url == http://127.0.0.1:* ]] || { echo "upload_memory.sh: fake platform did not start" >&2; exit 1; }

export TROVIK_API_KEY=bench-key TROVIK_API_URL="$api_url" HOME="$scratch"
unset TROVIK_CONFIG
cd "$scratch"

echo "== trovik media upload big.bin --media-id 42 --lang en --progress"
/usr/bin/time -v -o "$scratch/time.txt" \
  "$trovik" media upload big.bin --media-id 42 --lang en --progress --quiet \
  >"$scratch/out.json" 2>"$scratch/progress.txt"
grep -q '"file_uploaded_file_id"' "$scratch/out.json" ||
  { echo "upload_memory.sh: the upload did not attach the file" >&2; cat "$scratch/progress.txt" >&2; exit 1; }
tail -c 80 "$scratch/progress.txt" | tr '\r' '\n' | tail -n 3 | sed 's/^/   /'

peak_kb=$(sed -nE 's/.*Maximum resident set size \(kbytes\): ([0-9]+).*/\1/p' "$scratch/time.txt")
wall=$(sed -nE 's/.*Elapsed \(wall clock\) time.*: (.*)/\1/p' "$scratch/time.txt")
fake_peak_kb=$(sed -nE 's/^VmHWM:[[:space:]]+([0-9]+) kB/\1/p' "/proc/$fake_pid/status")
echo
printf '   trovik peak resident size: %6d kB (%s MB), wall %s\n' "$peak_kb" \
  "$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')" "$wall"
printf '   fake platform peak:        %6d kB\n' "$fake_peak_kb"

if ((peak_kb >= limit_mb * 1024)); then
  echo "FAIL: trovik's peak resident size reached ${limit_mb} MB" >&2
  exit 1
fi
echo "   under ${limit_mb} MB: ok"
