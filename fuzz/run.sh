#!/usr/bin/env bash
# Runs one libFuzzer program for a bounded time: FUZZ_SECONDS (default 10).
#   run.sh FUZZER SEEDS WORK
# New inputs go to WORK/corpus (the seeds stay as they are), a crashing
# input to WORK/crashes/. Exits non-zero when the fuzzer found a crash, a
# leak, a hang (an input that takes more than 10 s) or an out-of-memory.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
mkdir -p "$work/corpus" "$work/crashes"
exec "$fuzzer" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/crashes/" "$work/corpus" "$seeds"
