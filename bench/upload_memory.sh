#!/usr/bin/env bash
# Peak memory of a large upload: `trovik media upload --progress` of a 1 GiB file through the
# whole road (presign, storage form post, enqueue, status) against the fake platform, measured
# with /usr/bin/time -v (median of 5). The file streams from disk, so trovik's peak stays far
# below the file's size. The fake's storage listener drops the body as it arrives
# (--discard-storage-bodies), so the fake does not hold it either.
#
#   bench/upload_memory.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik; needs
#                                                   tests/fake_platform built)
# Environment: SIZE (default 1G, as truncate(1) reads it), GOAL_MB (default 40).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"

# A sparse file: it costs no disk space and reads back as zeros at memory speed.
truncate -s "${SIZE:-1G}" "$scratch/big.bin"
echo "== file: $(stat -c %s "$scratch/big.bin") bytes"

echo '{"seed": {"/api/public/media_items": [{"id": 42, "name": "Big", "type": "video"}]}}' \
  >"$scratch/script.json"
bench_fake "$scratch/script.json" --discard-storage-bodies
export HOME="$scratch"
cd "$scratch"

upload="$trovik media upload big.bin --media-id 42 --lang en --progress --quiet"
# Fails loudly when the upload does not reach the media item.
$upload >"$scratch/out.json" 2>"$scratch/progress.txt" &&
  grep -q '"file_uploaded_file_id"' "$scratch/out.json" ||
  { echo "upload_memory.sh: the upload failed" >&2; cat "$scratch/progress.txt" >&2; exit 1; }
tail -c 80 "$scratch/progress.txt" | tr '\r' '\n' | tail -n 3 | sed 's/^/   /'

GOAL_MB=${GOAL_MB:-40} bench_peak_rss upload "$upload"
echo "   fake platform peak: $(sed -nE 's/^VmHWM:[[:space:]]+//p' "/proc/$fake_pid/status")"

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
