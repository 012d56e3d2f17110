#!/usr/bin/env bash
# Times whole runs of tessaly, set-up and PHYLIP included, on simulated data:
#   bench/whole-run.sh [BUILD] [TAXA-MODEL] [SITES] [DATASETS] [ORDERINGS]
# (TAXA-MODEL a model tree's file, or a number of taxa for a random model
# tree of that many, bench/model-tree.sh)
# at 1 thread and at every core (THREADS="1 all" by default; "all" alone
# for large data sets), REPEATS times each in turn (1, all, 1, all, ...), each run in a fresh copy of one working folder; prints the
# median wall time of each, their ratio, and the part PHYLIP (consense and
# treedist, summed over the runs side by side) took. The defaults are the
# literature's design: the 12-taxon model tree, 100 data sets of 600 sites,
# 1000 orderings.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
model=${2:-$(cd "$(dirname "$0")/.." && pwd)/examples/models/AA.nwk}
sites=${3:-600}
datasets=${4:-100}
orderings=${5:-1000}
repeats=${REPEATS:-3}
cores=$(nproc)
read -r -a counts <<< "${THREADS:-1 all}"
counts=("${counts[@]/all/$cores}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ "$model" =~ ^[0-9]+$ ]]; then
  "$(dirname "$0")/model-tree.sh" "$model" > "$work/model-$model.nwk"
  model=$work/model-$model.nwk
fi

template="$work/template"
mkdir "$template"
"$build/simulate/tessaly-simulate" --tree "$model" --sites "$sites" --datasets "$datasets" --seed 1 \
  --output "$template/xA_bench" --reference "$template/AA.tree"
(cd "$template" && printf '/usr/lib/phylip\n\n' | "$build/setup/tessaly-setup" > /dev/null)

# One run in a fresh copy of the template: its wall time in nanoseconds, then
# PHYLIP's. The location files name timing wrappers instead of PHYLIP, so the
# programs run as they are; each wrapper logs its start and end.
run_once() {
  local threads=$1 folder=$work/run-$1-$2
  cp -r "$template" "$folder"
  for program in consense treedist; do
    printf '#!/bin/sh\nstart=$(date +%%s%%N)\n/usr/lib/phylip/bin/%s\nstatus=$?\necho "%s $start $(date +%%s%%N)" >> "%s"\nexit $status\n' \
      "$program" "$program" "$folder/phylip-times.log" > "$folder/timed-$program"
    chmod +x "$folder/timed-$program"
    sed -i "1s|^.* < |$folder/timed-$program < |" "$folder/${program}Location.txt"
  done
  local start end
  start=$(date +%s%N)
  (cd "$folder" && "$build/tessaly/tessaly" --data xA_bench --orderings "$orderings" --seed 1 \
     --threads "$threads" > console.txt 2> errors.txt)
  end=$(date +%s%N)
  echo "$(( end - start )) $(awk '{ total += $3 - $2 } END { printf "%d", total }' "$folder/phylip-times.log")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "model $(basename "$model"), $datasets data sets of $sites sites, $orderings orderings; $repeats runs each, in turn"
for threads in "${counts[@]}"; do : > "$work/times-$threads"; done
for (( r = 0; r < repeats; r++ )); do
  for threads in "${counts[@]}"; do
    run_once "$threads" "$r" >> "$work/times-$threads"
  done
done
for threads in "${counts[@]}"; do
  wall=$(cut -d' ' -f1 "$work/times-$threads" | median)
  phylip=$(cut -d' ' -f2 "$work/times-$threads" | median)
  awk -v t="$threads" -v w="$wall" -v p="$phylip" -v report="$(head -n 1 "$work/run-$threads-0/Average_xA_bench")" \
    'BEGIN { printf "%3s threads: %8.0f ms median   PHYLIP %8.0f ms of it, summed   %s\n", t, w / 1e6, p / 1e6, report }'
done
if [ "${#counts[@]}" -ge 2 ]; then
  awk -v a="$(cut -d' ' -f1 "$work/times-${counts[0]}" | median)" -v b="$(cut -d' ' -f1 "$work/times-${counts[-1]}" | median)" \
    -v s="${counts[0]}" -v c="${counts[-1]}" 'BEGIN { printf "%d threads / %d threads: %.2f\n", s, c, a / b }'
fi
for (( r = 0; r < repeats; r++ )); do
  if ! cmp -s "$work/run-${counts[0]}-0/outtree_xA_bench" "$work/run-${counts[-1]}-$r/outtree_xA_bench" ||
     ! cmp -s "$work/run-${counts[0]}-0/console.txt" "$work/run-${counts[-1]}-$r/console.txt"; then
    echo "consensus files or standard output differ between runs" >&2
    exit 1
  fi
done
echo "consensus files and standard output identical for every run"
