#!/usr/bin/env bash
# Times whole runs of tessaly, set-up and PHYLIP included, on simulated data:
#   bench/whole-run.sh [BUILD] [TAXA-MODEL] [SITES] [DATASETS] [ORDERINGS]
# for 1 thread and for every core, each in a fresh working folder, with the
# part of the wall time that PHYLIP (consense and treedist) took.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
model=${2:-$(cd "$(dirname "$0")/.." && pwd)/examples/models/AA.nwk}
sites=${3:-1000}
datasets=${4:-20}
orderings=${5:-1000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "model $(basename "$model"), $datasets data sets of $sites sites, $orderings orderings"
for threads in 1 "$(nproc)"; do
  folder="$work/threads-$threads"
  mkdir "$folder"
  "$build/simulate/tessaly-simulate" --tree "$model" --sites "$sites" --datasets "$datasets" --seed 1 \
    --output "$folder/xA_bench" --reference "$folder/AA.tree"
  (cd "$folder" && printf '/usr/lib/phylip\n\n' | "$build/setup/tessaly-setup" > /dev/null)
  # The location files name timing wrappers instead of PHYLIP, so the program
  # runs as it is; each wrapper logs its start and end in nanoseconds (its own
  # millisecond or two counts as PHYLIP's).
  for program in consense treedist; do
    printf '#!/bin/sh\nstart=$(date +%%s%%N)\n/usr/lib/phylip/bin/%s\nstatus=$?\necho "%s $start $(date +%%s%%N)" >> "%s"\nexit $status\n' \
      "$program" "$program" "$folder/phylip-times.log" > "$folder/timed-$program"
    chmod +x "$folder/timed-$program"
    sed -i "1s|^.* < |$folder/timed-$program < |" "$folder/${program}Location.txt"
  done
  start=$(date +%s%N)
  (cd "$folder" && printf 'xA_bench\nn\n%s\n\n\n' "$orderings" |
     TESSALY_SEED=1 TESSALY_THREADS=$threads "$build/tessaly/tessaly" > console.txt)
  end=$(date +%s%N)
  printf '%3s threads: %6d ms   %s\n' "$threads" $(( (end - start) / 1000000 )) "$(head -n 1 "$folder/Average_xA_bench")"
  awk -v wall=$(( end - start )) '{ total += $3 - $2; runs[$1]++ }
    END { printf "             PHYLIP %6d ms = %4.1f%% of the wall time (consense %d runs, treedist %d)\n",
                 total / 1e6, 100 * total / wall, runs["consense"], runs["treedist"] }' "$folder/phylip-times.log"
done
if cmp -s "$work/threads-1/outtree_xA_bench" "$work/threads-$(nproc)/outtree_xA_bench"; then
  echo "consensus files identical for both thread counts"
else
  echo "consensus files differ between thread counts" >&2
  exit 1
fi
