#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on its seed corpus.
# New inputs go to a scratch folder, so the corpus in the tree stays as committed. When the run
# fails, the input that made it fail is printed (base64) so it can be replayed from the log.
set -uo pipefail
# A fourth argument above 0 is the longest input the fuzzer makes (-max_len).
fuzzer=$1 corpus=$2 seconds=${3:-20} max_len=${4:-0}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/new" "$scratch/artifacts" "$corpus"
length=()
[ "$max_len" -gt 0 ] && length=(-max_len="$max_len")
"$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 "${length[@]}" \
  -artifact_prefix="$scratch/artifacts/" "$scratch/new" "$corpus"
status=$?
if [ $status -ne 0 ]; then
  for f in "$scratch"/artifacts/*; do
    [ -f "$f" ] || continue
    echo "failing input $(basename "$f") ($(stat -c %s "$f") bytes), base64:"
    base64 -w 0 "$f" | head -c 65536
    echo
  done
fi
exit $status
