#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on its seed corpus.
# New inputs go to a scratch folder, so the corpus in the tree stays as committed.
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=${3:-20}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$corpus"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "$scratch" "$corpus"
