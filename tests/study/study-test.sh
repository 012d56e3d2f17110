#!/usr/bin/env bash
# The accuracy study, end to end, on a small configuration:
#  1. a local run, and the results table it gives;
#  2. a local run on seven model trees whose names no longer select a
#     reference tree, all those of a models folder (an empty list);
#  3. the configuration of 1 on a private one-node Slurm cluster, which must
#     give the same table byte for byte;
#  4. a job that fails on the cluster stops the workflow with the job's
#     message, and the next run does only what was left.
#
# Usage: study-test.sh SOURCE_DIR SETUP SIMULATE TESSALY
# (the folder of the sources and the three built programs). Needs root, for
# slurmd; where the cluster cannot be started the test says why and fails.
set -euo pipefail

source_dir=$1
setup=$2
simulate=$3
tessaly=$4

source "$source_dir/tests/study/slurm-cluster.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
# munged, running as user munge, must reach the cluster's folder inside.
chmod 755 "$work"
trap 'cluster_stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

trees=(AA CD)
lengths=(100 200)
datasets=4
cpus=$(($(nproc) < 2 ? $(nproc) : 2))
cat >"$work/small.yaml" <<EOF
programs:
  setup: $setup
  simulate: $simulate
  tessaly: $tessaly
models: $source_dir/examples/models
trees: [${trees[0]}, ${trees[1]}]
lengths: [${lengths[0]}, ${lengths[1]}]
datasets: $datasets
orderings: 10
seed: 7
threads: 1
slurm:
  minutes: 10
  mem_mb: 200
  cpus: $cpus
EOF

# run_study FOLDER SNAKEMAKE-OPTIONS...: the study in FOLDER with the
# configuration $study_yaml; its output goes to FOLDER.log.
study_yaml=$work/small.yaml
run_study() {
  local folder=$1
  shift
  snakemake --snakefile "$source_dir/study/Snakefile" --directory "$folder" \
    --configfile "$study_yaml" --nocolor "$@" </dev/null >"$folder.log" 2>&1
}

# check_results FOLDER DATASETS TREE... -- LENGTH...: the results of a
# finished study hold a row per tree and length, in this order, and every
# data file was shuffled and compared with its own tree.
check_results() {
  local folder=$1 datasets=$2
  shift 2
  local names=() sites=()
  while [ "$1" != -- ]; do names+=("$1"); shift; done
  shift
  sites=("$@")
  local expected="model tree,length,data sets,zeros,percentage,mean distance"
  local row=1 table tree length t l n zeros percentage mean order at
  mapfile -t table <"$folder/results.csv"
  [ "${table[0]}" = "$expected" ] || fail "$folder/results.csv header: ${table[0]}"
  for tree in "${names[@]}"; do
    for length in "${sites[@]}"; do
      IFS=, read -r t l n zeros percentage mean <<<"${table[row]}"
      [ "$t,$l,$n" = "$tree,$length,$datasets" ] || fail "$folder/results.csv row $row: ${table[row]}"
      [[ $zeros =~ ^[0-9]+$ ]] && [ "$zeros" -le "$datasets" ] || fail "results.csv row $row: zeros $zeros"
      [ "$percentage" = "$(awk -v z="$zeros" -v n="$datasets" 'BEGIN { printf "%g", z * 100 / n }')" ] \
        || fail "results.csv row $row: $percentage% for $zeros zeros of $datasets"
      [[ $mean =~ ^[0-9.e+-]+$ ]] || fail "results.csv row $row: mean distance $mean"
      at=$folder/work/${tree}_$length
      # The taxa of the first data set are not in the model tree's order.
      order=$(awk 'NR > 1 && NR <= 13 { print $1 }' "$at/${tree}_$length" | paste -sd ' ')
      [ "$order" != "t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11 t12" ] || fail "$at: the taxa were not shuffled"
      # Tessaly compared with the tree it was given, not one chosen by name.
      cmp -s "$at/intree2" "$at/$tree.tree" || fail "$at: tessaly did not compare with $tree.tree"
      grep -qF "\"$tree.tree\"" "$at/Summary_${tree}_$length" || fail "$at: the run summary does not name $tree.tree"
      grep -qF "| $tree | $length | $datasets | " "$folder/results.md" || fail "results.md lacks the row of $tree, $length"
      row=$((row + 1))
    done
  done
  [ ${#table[@]} -eq "$row" ] || fail "$folder/results.csv has ${#table[@]} lines, expected $row"
  [ "$(head -n 1 "$folder/work/accuracy.dat")" = "length ${names[*]}" ] \
    || fail "accuracy.dat header: $(head -n 1 "$folder/work/accuracy.dat")"
  grep -q "<svg" "$folder/accuracy.svg" || fail "accuracy.svg is no SVG picture"
  for tree in "${names[@]}"; do
    grep -qF ">$tree<" "$folder/accuracy.svg" || fail "accuracy.svg has no line titled $tree"
  done
}

submitted() {
  grep -c "^Submitted job .* with external jobid" "$1" || true
}

# --- 1. Local run -----------------------------------------------------------
echo "local run"
mkdir "$work/local"
run_study "$work/local" --cores 2 --show-failed-logs \
  || { cat "$work/local.log"; fail "the local run failed"; }

check_results "$work/local" "$datasets" "${trees[@]}" -- "${lengths[@]}"
cat "$work/local/results.csv"

# --- 2. Seven model trees of other names -------------------------------------
echo "local run on seven model trees of other names"
# Copies of the example trees under names whose letters would have chosen
# another reference, or none: one is the start of another, one is named like
# a working file of tessaly.
models=$work/models
mkdir "$models"
copies=(balanced:AA balanced_2:AB intree:BB short-inner:CC caterpillar.v1:CD Felsenstein:CD clock:DD)
for copy in "${copies[@]}"; do
  cp "$source_dir/examples/models/${copy#*:}.nwk" "$models/${copy%%:*}.nwk"
done
mapfile -t many < <(for copy in "${copies[@]}"; do echo "${copy%%:*}"; done | LC_ALL=C sort)
sed -e "s|^models: .*|models: $models|" -e "s|^trees: .*|trees: []|" \
  -e "s|^lengths: .*|lengths: [60]|" -e "s|^datasets: .*|datasets: 2|" \
  -e "s|^orderings: .*|orderings: 4|" "$work/small.yaml" >"$work/many.yaml"
study_yaml=$work/many.yaml
mkdir "$work/many"
run_study "$work/many" --cores 4 --show-failed-logs \
  || { cat "$work/many.log"; fail "the run on seven model trees failed"; }
check_results "$work/many" 2 "${many[@]}" -- 60
echo "all ${#many[@]} trees reported: ${many[*]}"

# A listed tree without its model file is refused before any job.
mkdir "$work/missing"
if run_study "$work/missing" --dryrun --config 'trees=[balanced,absent]'; then
  fail "a study with a missing model tree started"
fi
grep -qF "model tree absent has no file $models/absent.nwk" "$work/missing.log" \
  || { cat "$work/missing.log"; fail "the missing model tree was not named"; }
study_yaml=$work/small.yaml

# --- 3. The same on Slurm ---------------------------------------------------
echo "starting a one-node Slurm cluster"
cluster_start "$work/cluster" || fail "could not start a one-node Slurm cluster on this machine (reason above)"

run_on_slurm() {
  local folder=$1
  shift
  run_study "$folder" --profile "$source_dir/study/slurm" "$@"
}

echo "run on Slurm"
mkdir "$work/slurm"
run_on_slurm "$work/slurm" || { cat "$work/slurm.log"; fail "the run on Slurm failed"; }
jobs=$(submitted "$work/slurm.log")
[ "$jobs" -eq $((2 * ${#trees[@]} * ${#lengths[@]})) ] || fail "$jobs jobs went through Slurm"
logs=$(find "$work/slurm/logs/slurm" -name '*.log' | wc -l)
[ "$logs" -eq "$jobs" ] || fail "$logs Slurm logs for $jobs jobs"
# Slurm's own account: every job completed, each analysis with its cores.
completed=$(scontrol show job --oneliner | grep -c "JobState=COMPLETED" || true)
[ "$completed" -eq "$jobs" ] || fail "Slurm completed $completed of $jobs jobs"
analyses=$(scontrol show job --oneliner | grep "JobName=analyse_")
[ "$(grep -c "NumCPUs=$cpus " <<<"$analyses")" -eq $((jobs / 2)) ] \
  || fail "not every analysis job had $cpus cores: $analyses"
for file in results.csv results.md; do
  cmp "$work/local/$file" "$work/slurm/$file" || fail "$file of the Slurm run differs from the local run's"
done
echo "$jobs jobs through Slurm; results.csv and results.md are those of the local run"

# --- 4. A failing job, then resuming ----------------------------------------
echo "failing job on Slurm"
mkdir "$work/failing"
until=()
for tree in "${trees[@]}"; do until+=("simulate_$tree"); done
run_on_slurm "$work/failing" --until "${until[@]}" || { cat "$work/failing.log"; fail "simulating failed"; }
# A data set cut short: tessaly refuses the file.
broken=$work/failing/work/${trees[1]}_${lengths[1]}/${trees[1]}_${lengths[1]}
head -n 3 "$broken" >"$broken.cut"
mv "$broken.cut" "$broken"
if run_on_slurm "$work/failing"; then
  fail "the run with a refused data file succeeded"
fi
message=$(grep -v '^$' "$work/failing/work/${trees[1]}_${lengths[1]}/analyse.log" | tail -n 1)
[ -n "$message" ] || fail "the failed job left no message"
grep -qF "$message" "$work/failing.log" || { cat "$work/failing.log"; fail "the workflow did not show the job's message: $message"; }
grep -q "Error in rule analyse_${trees[1]}" "$work/failing.log" || fail "the workflow did not name the failed rule"
[ ! -e "$work/failing/results.csv" ] || fail "the workflow went on to the table after the failed job"
echo "stopped with: $message"

finished=()
for tree in "${trees[@]}"; do
  for length in "${lengths[@]}"; do
    [ "$tree$length" = "${trees[1]}${lengths[1]}" ] && continue
    report=$(ls "$work/failing/work/${tree}_$length"/Average_*) || fail "the job of ${tree}_$length did not finish"
    finished+=("$report $(stat -c %y "$report")")
  done
done
rm "$broken"
mv "$work/failing.log" "$work/failed.log"
run_on_slurm "$work/failing" || { cat "$work/failing.log"; fail "resuming failed"; }
jobs=$(submitted "$work/failing.log")
[ "$jobs" -eq 2 ] || { cat "$work/failing.log"; fail "resuming submitted $jobs jobs instead of 2 (simulating and analysing ${trees[1]}_${lengths[1]})"; }
for entry in "${finished[@]}"; do
  report=${entry%% *}
  [ "$entry" = "$report $(stat -c %y "$report")" ] || fail "$report was made again"
done
cmp "$work/local/results.csv" "$work/failing/results.csv" || fail "the resumed run's results.csv differs from the local run's"
echo "resumed with 2 jobs; results.csv is that of the local run"
echo "PASS"
