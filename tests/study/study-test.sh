#!/usr/bin/env bash
# The accuracy study, end to end, on a small design with every method:
#  1. a local run on two example trees and one the simulator draws, and
#     the results it gives;
#  2. a local run on seven model trees whose names no longer select a
#     reference tree, all those of a models folder (an empty list), at two
#     tree depths under K2P, with two of the methods;
#  3. the design of 1 on a private one-node Slurm cluster, which must give
#     the same results but for the times;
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

# Two example trees and one the simulator draws.
trees=(AA CD drawn)
lengths=(100 200)
datasets=4
cpus=$(($(nproc) < 2 ? $(nproc) : 2))
# No models folder: the project's own, which the settings name relative to
# the study folder, wherever this file and the run are.
cat >"$work/small.yaml" <<EOF
design: small
programs:
  setup: $setup
  simulate: $simulate
  tessaly: $tessaly
trees: [${trees[0]}, ${trees[1]}, ${trees[2]}]
random_trees:
  drawn: {shape: coalescent, taxa: 9}
# A title written as a YAML block, which ends in a line break.
descriptions:
  AA: >
    AA: balanced,
    every branch 0.1
lengths: [${lengths[0]}, ${lengths[1]}]
datasets: $datasets
orderings: 10
seed: 7
threads: 1
slurm:
  minutes: 10
  mem_mb: 200
  cpus: $cpus
  logs: slurm logs/jobs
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

# check_results RESULTS DATASETS "METHOD..." "CELL..." "TITLE|..."
check_results() {
  python3 "$source_dir/tests/study/check_results.py" "$@" || fail "$1: the results are not those of the run"
}

all_methods="tessaly nj parsimony ml tree-puzzle iqtree"
cells=()
for tree in "${trees[@]}"; do
  for length in "${lengths[@]}"; do cells+=("${tree}_$length"); done
done
titles="AA: balanced, every branch 0.1|CD: Felsenstein zone, four long branches|drawn"

submitted() {
  grep -c "^Submitted job .* with external jobid" "$1" || true
}

# --- 1. Local run -----------------------------------------------------------
echo "local run"
mkdir "$work/local"
run_study "$work/local" --cores 2 --show-failed-logs \
  || { cat "$work/local.log"; fail "the local run failed"; }
check_results "$work/local/results/small" "$datasets" "$all_methods" "${cells[*]}" "$titles"
cat "$work/local/results/small/results.md"
# A job run again starts over, whatever checkpoint an earlier tessaly left.
echo "not a checkpoint" >"$work/local/results/small/work/${cells[0]}/Resume_${cells[0]}"
run_study "$work/local" --cores 2 --forcerun "analyse_${trees[0]}" \
  || { cat "$work/local.log"; fail "a job run again did not start over"; }
check_results "$work/local/results/small" "$datasets" "$all_methods" "${cells[*]}" "$titles"

# --- 2. Seven model trees of other names, two depths, two methods -----------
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
many_cells=()
for tree in "${many[@]}"; do
  for diameter in 0.2 0.6; do many_cells+=("${tree}_d${diameter}_60"); done
done
sed -e "s|^design: .*|design: many|" -e "s|^trees: .*|trees: []|" \
  -e "s|^lengths: .*|lengths: [60]|" -e "s|^datasets: .*|datasets: 2|" \
  -e "s|^orderings: .*|orderings: 4|" "$work/small.yaml" >"$work/many.yaml"
cat >>"$work/many.yaml" <<EOF
models: $models
diameters: [0.2, 0.6]
methods: [tessaly, nj-k2p]
simulation: {model: K2P, kappa: 4}
analysis: {nj-k2p: {tstv: 2.0}}
EOF
study_yaml=$work/many.yaml
mkdir "$work/many"
run_study "$work/many" --cores 4 --show-failed-logs \
  || { cat "$work/many.log"; fail "the run on seven model trees failed"; }
# Several depths: a panel per tree, the depth on its x axis.
many_titles=$(printf '%s|' "${many[@]}")
check_results "$work/many/results/many" 2 "tessaly nj-k2p" "${many_cells[*]}" "${many_titles%|}"
grep -qF "tree depth (largest distance)" "$work/many/results/many/accuracy.svg" || fail "the depths are not on the x axis"
for said in "--model K2P --kappa 4" "scaled to 0.2, 0.6" "| nj-k2p | K2P | 2 | PHYLIP dnadist Kimura 2-parameter distances, ts/tv 2.0, saturated pairs capped at the data set's largest distance + 1, then neighbor |"; do
  grep -qF -- "$said" "$work/many/results/many/results.md" || fail "results.md does not say: $said"
done
echo "all ${#many[@]} trees at two depths reported: ${many[*]}"

# Data made elsewhere (here a PHYLIP file of the simulator's), read with
# tessaly --format, beside a simulated tree.
"$simulate" --tree "$source_dir/examples/models/AA.nwk" --sites 150 --datasets 2 --shuffle --seed 4 \
  --output "$work/made-elsewhere.phy"
sed -e "s|^design: .*|design: outside|" -e "s|^trees: \[\]|trees: [elsewhere, balanced]|" \
  -e "s|^diameters: .*|diameters: [0.3]|" "$work/many.yaml" >"$work/outside.yaml"
cat >>"$work/outside.yaml" <<EOF
data_files:
  elsewhere: {file: $work/made-elsewhere.phy, tree: $source_dir/examples/models/AA.nwk, sites: 150, format: phylip-sequential}
EOF
study_yaml=$work/outside.yaml
mkdir "$work/outside"
run_study "$work/outside" --cores 4 || { cat "$work/outside.log"; fail "the run on data made elsewhere failed"; }
check_results "$work/outside/results/outside" 2 "tessaly nj-k2p" "elsewhere_150 balanced_d0.3_60" "elsewhere|balanced"
grep -qF '"format": "phylip-sequential"' "$work/outside/results/outside/work/elsewhere_150/Summary_elsewhere_150" \
  || fail "tessaly did not read the data made elsewhere with its format"

# Tessaly alone on data in FASTA and in a file whose first line is blank:
# the table takes the taxa from Tessaly's own reading.
"$simulate" --tree "$source_dir/examples/models/AA.nwk" --sites 150 --format fasta --seed 5 --output "$work/made.fasta"
{ echo; "$simulate" --tree "$source_dir/examples/models/AA.nwk" --sites 150 --datasets 2 --seed 6; } >"$work/blank-first.txt"
sed -e "s|^design: .*|design: alone|" -e "s|^trees: \[\]|trees: [fasta, blank]|" \
  -e "s|^methods: .*|methods: [tessaly]|" "$work/many.yaml" >"$work/alone.yaml"
cat >>"$work/alone.yaml" <<EOF
data_files:
  fasta: {file: $work/made.fasta, tree: $source_dir/examples/models/AA.nwk, sites: 150, format: fasta}
  blank: {file: $work/blank-first.txt, tree: $source_dir/examples/models/AA.nwk, sites: 150}
EOF
study_yaml=$work/alone.yaml
mkdir "$work/alone"
run_study "$work/alone" --cores 2 || { cat "$work/alone.log"; fail "the run of tessaly alone on FASTA data failed"; }
python3 - "$work/alone/results/alone/results.csv" <<'PY' || fail "results.csv of tessaly alone is not that of its data"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
assert [(row["model tree"], row["data sets"], row["taxa"]) for row in rows] == [("fasta", "1", "12"), ("blank", "2", "12")], rows
PY

# seqboot's sequential output wraps each sequence over lines, which the
# peers' input cannot hold: refused before any job, beside a peer.
mkdir "$work/seqboot"
"$simulate" --tree "$source_dir/examples/models/AA.nwk" --sites 150 --format phylip --seed 8 --output "$work/seqboot/infile"
(cd "$work/seqboot" && printf 'R\n2\nI\nY\n12345\n' | /usr/lib/phylip/bin/seqboot >/dev/null)
sed -e "s|^design: .*|design: seqboot|" -e "s|^trees: \[\]|trees: [boot]|" "$work/many.yaml" >"$work/boot.yaml"
cat >>"$work/boot.yaml" <<EOF
data_files:
  boot: {file: $work/seqboot/outfile, tree: $source_dir/examples/models/AA.nwk, sites: 150, format: phylip-sequential}
EOF
study_yaml=$work/boot.yaml
mkdir "$work/missing"
if run_study "$work/missing" --dryrun; then
  fail "a study whose peers cannot read its data file started"
fi
grep -qF "data file boot: the peers cannot read it" "$work/missing.log" \
  || { cat "$work/missing.log"; fail "the data file the peers cannot read was not refused with its reason"; }
study_yaml=$work/many.yaml

# A listed tree without its model file is refused before any job.
if run_study "$work/missing" --dryrun --config 'trees=[balanced,absent]'; then
  fail "a study with a missing model tree started"
fi
grep -qF "model tree absent has no file $models/absent.nwk" "$work/missing.log" \
  || { cat "$work/missing.log"; fail "the missing model tree was not named"; }

# Settings refused when the workflow is read: a number YAML would read in
# another base, a value sbatch would not take as it is (nothing of it runs).
refused=(
  "orderings: 010|orderings: 010 is not a decimal number"
  'slurm: {partition: "debug$(touch '"$work"'/touched)"}|slurm partition'
)
for case in "${refused[@]}"; do
  sed "/^orderings:/d" "$work/small.yaml" >"$work/refused.yaml"
  echo "${case%%|*}" >>"$work/refused.yaml"
  study_yaml=$work/refused.yaml
  if run_study "$work/missing" --dryrun; then
    fail "a study with ${case%%|*} started"
  fi
  grep -qF "${case#*|}" "$work/missing.log" || { cat "$work/missing.log"; fail "${case%%|*} was not refused with its reason"; }
done
[ ! -e "$work/touched" ] || fail "a setting ran a command"
# A random tree of more taxa than tessaly reads, before its simulation.
sed "s/drawn: {shape: coalescent, taxa: 9}/drawn: {shape: coalescent, taxa: 1000}/" "$work/small.yaml" >"$work/refused.yaml"
study_yaml=$work/refused.yaml
if run_study "$work/missing" --dryrun; then
  fail "a study with a random tree of 1000 taxa started"
fi
grep -qF "random tree drawn: taxa 1000: tessaly reads data sets of 4 to 477 taxa" "$work/missing.log" \
  || { cat "$work/missing.log"; fail "the random tree of 1000 taxa was not refused with its reason"; }
study_yaml=$work/small.yaml

# --- 3. The same on Slurm ---------------------------------------------------
echo "starting a one-node Slurm cluster"
cluster_start "$work/cluster" || fail "could not start a one-node Slurm cluster on this machine (reason above)"

run_on_slurm() {
  local folder=$1
  shift
  run_study "$folder" --profile "$source_dir/study/slurm" "$@"
}

# Per cell, a simulation and a job per method.
jobs_per_cell=7
echo "run on Slurm"
mkdir "$work/slurm"
run_on_slurm "$work/slurm" || { cat "$work/slurm.log"; fail "the run on Slurm failed"; }
jobs=$(submitted "$work/slurm.log")
[ "$jobs" -eq $((jobs_per_cell * ${#cells[@]})) ] || fail "$jobs jobs went through Slurm"
logs=$(find "$work/slurm/slurm logs/jobs" -name '*.log' | wc -l)
[ "$logs" -eq "$jobs" ] || fail "$logs Slurm logs for $jobs jobs"
# Slurm's own account: every job completed, each tessaly job with its cores.
completed=$(scontrol show job --oneliner | grep -c "JobState=COMPLETED" || true)
[ "$completed" -eq "$jobs" ] || fail "Slurm completed $completed of $jobs jobs"
analyses=$(scontrol show job --oneliner | grep "JobName=analyse_")
[ "$(grep -c "NumCPUs=$cpus " <<<"$analyses")" -eq ${#cells[@]} ] \
  || fail "not every tessaly job had $cpus cores: $analyses"
python3 "$source_dir/tests/study/check_results.py" --same "$work/local/results/small" "$work/slurm/results/small" \
  || fail "the Slurm run's results differ from the local run's"
echo "$jobs jobs through Slurm; results.csv and results.md are those of the local run but for the times"

# --- 4. A failing job, then resuming ----------------------------------------
echo "failing job on Slurm"
mkdir "$work/failing"
until=()
for tree in "${trees[@]}"; do until+=("simulate_$tree"); done
run_on_slurm "$work/failing" --until "${until[@]}" || { cat "$work/failing.log"; fail "simulating failed"; }
# A data set cut short: tessaly and the peers refuse the file.
cut=${trees[1]}_${lengths[1]}
broken=$work/failing/results/small/work/$cut/$cut
head -n 3 "$broken" >"$broken.cut"
mv "$broken.cut" "$broken"
if run_on_slurm "$work/failing"; then
  fail "the run with a refused data file succeeded"
fi
message=$(grep -v '^$' "$work/failing/results/small/work/$cut/analyse.log" | tail -n 1)
[ -n "$message" ] || fail "the failed job left no message"
grep -qF "$message" "$work/failing.log" || { cat "$work/failing.log"; fail "the workflow did not show the job's message: $message"; }
grep -q "Error in rule analyse_${trees[1]}" "$work/failing.log" || fail "the workflow did not name the failed rule"
[ ! -e "$work/failing/results/small/results.csv" ] || fail "the workflow went on to the table after the failed job"
echo "stopped with: $message"

finished=()
for cell in "${cells[@]}"; do
  [ "$cell" = "$cut" ] && continue
  for output in "Average_$cell" nj/distances parsimony/distances ml/distances tree-puzzle/distances iqtree/distances; do
    report=$work/failing/results/small/work/$cell/$output
    [ -e "$report" ] || fail "the job that writes $report did not finish"
    finished+=("$report $(stat -c %y "$report")")
  done
done
rm "$broken"
mv "$work/failing.log" "$work/failed.log"
run_on_slurm "$work/failing" || { cat "$work/failing.log"; fail "resuming failed"; }
jobs=$(submitted "$work/failing.log")
[ "$jobs" -eq "$jobs_per_cell" ] || { cat "$work/failing.log"; fail "resuming submitted $jobs jobs instead of $jobs_per_cell (those of $cut)"; }
for entry in "${finished[@]}"; do
  report=${entry%% *}
  [ "$entry" = "$report $(stat -c %y "$report")" ] || fail "$report was made again"
done
python3 "$source_dir/tests/study/check_results.py" --same "$work/local/results/small" "$work/failing/results/small" \
  || fail "the resumed run's results differ from the local run's"
echo "resumed with $jobs_per_cell jobs; the results are those of the local run but for the times"
echo "PASS"
