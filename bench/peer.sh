#!/usr/bin/env bash
# Times TREE-PUZZLE's puzzling steps and tessaly's puzzled trees on one
# simulated alignment, in one run, so the ratio can be read off at once:
#   bench/peer.sh [BUILD] [TAXA] [SITES]
# Each program runs with two counts of steps (orderings); the difference of
# the shortest of REPEATS wall times per extra step leaves out what both runs
# share (reading, the quartet evaluation, treedist); consense, which reads
# every puzzled tree, is timed apart, and tessaly runs once more with a
# consense that copies one tree (its trees as a run spends them). Then the
# whole analysis of the one data set: tessaly with PER_SET orderings (real
# consense), TREE-PUZZLE with PER_SET steps, FastTree and IQ-TREE (both
# Jukes-Cantor), on the same file, in turn REPEATS times, with the medians
# and tessaly's ratio to each. Every program runs on one thread.
# Environment: TP_STEPS ("S1 S2", default 1000 11000 up to 40 taxa),
# TESSALY_ORDERINGS ("O1 O2", default 100 10100), PER_SET (default 1000),
# REPEATS (default 3), WHOLE_ONLY=1 for the whole analyses alone and without
# TREE-PUZZLE (whose quartets take minutes past 60 taxa).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
taxa=${2:-40}
sites=${3:-500}
# A TREE-PUZZLE step takes longer with more taxa (about 2 ms at 40), so past
# 40 taxa fewer steps keep the runs to minutes, still enough to stand out of
# the quartet evaluation.
if [ "$taxa" -le 40 ]; then steps="1000 11000"
else
  extra=$(awk -v n="$taxa" 'BEGIN { e = int(10000 * (40 / n) ^ 2 / 100 + 0.5) * 100; print (e < 200 ? 200 : e) }')
  steps="100 $(( 100 + extra ))"
fi
read -r s1 s2 <<< "${TP_STEPS:-$steps}"
read -r o1 o2 <<< "${TESSALY_ORDERINGS:-100 10100}"
repeats=${REPEATS:-3}
per_set=${PER_SET:-1000}
puzzle=/usr/bin/tree-puzzle
fasttree=/usr/bin/fasttree
iqtree=/usr/bin/iqtree2

for program in "$puzzle" "$fasttree" "$iqtree"; do
  [ -x "$program" ] || { echo "peer.sh: $program is missing; tools/install-deps.sh test installs it" >&2; exit 1; }
done
[ "$taxa" -ge 5 ] || { echo "peer.sh: TAXA must be at least 5" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/model-tree.sh" "$taxa" > "$work/model.nwk"
"$build/simulate/tessaly-simulate" --tree "$work/model.nwk" --sites "$sites" --seed 1 \
  --output "$work/xA_peer" --reference "$work/AA.tree"

# TREE-PUZZLE reads PHYLIP: the counts, then each name padded to 10 characters.
awk 'NR == 1 { print " " $1 " " $2; next } { printf "%-10s%s\n", $1, $2 }' "$work/xA_peer" > "$work/infile"

now() { date +%s%N; }

# Menu answers: m twice picks GTR, whose rates stay at 1; f with 25 % for A, C
# and G fixes equal frequencies. That is Jukes-Cantor with nothing to
# estimate. n sets the puzzling steps, y starts the run.
puzzle_once() {
  local folder
  folder=$(mktemp -d "$work/puzzle.XXXXXX")
  cp "$work/infile" "$folder/infile"
  local start end
  start=$(now)
  (cd "$folder" && printf 'm\nm\nf\n25\n25\n25\nn\n%s\ny\n' "$1" | "$puzzle" infile > console.txt 2>&1) || {
    echo "peer.sh: tree-puzzle failed, see its output:" >&2; tail -n 20 "$folder/console.txt" >&2; exit 1; }
  end=$(now)
  grep -q "Number of puzzling steps: $1\$" "$folder/infile.puzzle" ||
    { echo "peer.sh: tree-puzzle did not take $1 puzzling steps" >&2; exit 1; }
  grep -q 'Rate matrix R (parameters set by user)' "$folder/infile.puzzle" &&
    grep -q 'Nucleotide frequencies (user specified)' "$folder/infile.puzzle" ||
    { echo "peer.sh: tree-puzzle did not take the fixed Jukes-Cantor model" >&2; exit 1; }
  rm -rf "$folder"
  echo $(( end - start ))
}

# tessaly_once ORDERINGS [copy]: with "copy", consense is a program that
# copies the first puzzled tree.
tessaly_once() {
  local folder
  folder=$(mktemp -d "$work/tessaly.XXXXXX")
  cp "$work/xA_peer" "$work/AA.tree" "$folder/"
  (cd "$folder" && printf '/usr/lib/phylip\n\n' | "$build/setup/tessaly-setup" > /dev/null)
  # consense reads every puzzled tree, so its time grows with the orderings
  # too: a wrapper named in consenseLocation.txt logs it to tell it apart.
  local consense=/usr/lib/phylip/bin/consense
  [ "${2:-}" = copy ] && consense='head -n 1 intree > outtree'
  printf '#!/bin/sh\nstart=$(date +%%s%%N)\n%s\nstatus=$?\necho "$start $(date +%%s%%N)" >> "%s"\nexit $status\n' \
    "$consense" "$folder/consense-times.log" > "$folder/timed-consense"
  chmod +x "$folder/timed-consense"
  sed -i "1s|^.* < |$folder/timed-consense < |" "$folder/consenseLocation.txt"
  local start end
  start=$(now)
  (cd "$folder" && printf 'xA_peer\nn\n%s\n\n\n' "$1" |
     TESSALY_SEED=1 TESSALY_THREADS=1 "$build/tessaly/tessaly" > console.txt 2>&1) || {
    echo "peer.sh: tessaly failed, see its output:" >&2; tail -n 20 "$folder/console.txt" >&2; exit 1; }
  end=$(now)
  local consense
  consense=$(awk '{ t += $2 - $1 } END { printf "%d", t }' "$folder/consense-times.log")
  rm -rf "$folder"
  echo "$(( end - start )) $consense"
}

# FastTree and IQ-TREE on the alignment TREE-PUZZLE reads, Jukes-Cantor.
fasttree_once() {
  local start end
  start=$(now)
  OMP_NUM_THREADS=1 "$fasttree" -nt -quiet -nopr "$work/infile" > /dev/null 2>&1 ||
    { echo "peer.sh: fasttree failed" >&2; exit 1; }
  end=$(now)
  echo $(( end - start ))
}

iqtree_once() {
  local folder start end
  folder=$(mktemp -d "$work/iqtree.XXXXXX")
  cp "$work/infile" "$folder/infile"
  start=$(now)
  (cd "$folder" && "$iqtree" -s infile -m JC -T 1 --seed 1 --quiet > console.txt 2>&1) ||
    { echo "peer.sh: iqtree failed, see its output:" >&2; tail -n 20 "$folder/console.txt" >&2; exit 1; }
  end=$(now)
  rm -rf "$folder"
  echo $(( end - start ))
}

# The shortest of REPEATS runs: the least disturbed by the rest of the machine.
# Its first field is the wall time; any others come along with it.
fastest() {
  local best='' t i
  for (( i = 0; i < repeats; i++ )); do
    t=$("$@")
    if [ -z "$best" ] || [ "${t%% *}" -lt "${best%% *}" ]; then best=$t; fi
  done
  echo "$best"
}

if [ "${WHOLE_ONLY:-0}" != 1 ]; then
  echo "$taxa taxa, $sites sites; TREE-PUZZLE $s1 and $s2 steps, tessaly $o1 and $o2 orderings, fastest of $repeats"
  p1=$(fastest puzzle_once "$s1")
  p2=$(fastest puzzle_once "$s2")
  q1=$(fastest tessaly_once "$o1")
  q2=$(fastest tessaly_once "$o2")

  u1=$(fastest tessaly_once "$o1" copy)
  u2=$(fastest tessaly_once "$o2" copy)

  read -r q1 c1 <<< "$q1"
  read -r q2 c2 <<< "$q2"
  read -r u1 v1 <<< "$u1"
  read -r u2 v2 <<< "$u2"

  awk -v p1="$p1" -v p2="$p2" -v s1="$s1" -v s2="$s2" -v q1="$q1" -v q2="$q2" -v o1="$o1" -v o2="$o2" \
      -v c1="$c1" -v c2="$c2" -v u1="$u1" -v u2="$u2" 'BEGIN {
    p = (p2 - p1) / (s2 - s1) / 1000; q = (q2 - q1) / (o2 - o1) / 1000
    r = (q2 - c2 - q1 + c1) / (o2 - o1) / 1000
    printf "TREE-PUZZLE: %10.2f us per puzzling step (%.2f s for %d, %.2f s for %d)\n", p, p1 / 1e9, s1, p2 / 1e9, s2
    if (p <= 0) print "TREE-PUZZLE: the extra steps drowned in the noise of its quartet evaluation; widen TP_STEPS"
    printf "tessaly:     %10.2f us per puzzled tree (%.2f s for %d, %.2f s for %d), %.2f us of it without consense\n", \
           q, q1 / 1e9, o1, q2 / 1e9, o2, r
    u = (u2 - u1) / (o2 - o1) / 1000
    printf "tessaly:     %10.2f us per puzzled tree as a run spends it (consense copying one tree)\n", u
    if (q > 0 && p > 0) printf "ratio TREE-PUZZLE / tessaly: %.1f (%.1f without consense, %.1f as a run spends it)\n", \
                               p / q, (r > 0 ? p / r : 0), (u > 0 ? p / u : 0)
    else print "ratio TREE-PUZZLE / tessaly: undefined (a difference not above zero)"
  }'

fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The four in turn, so that a change in the machine's load falls on all.
echo "one data set, whole analysis, median of $repeats runs in turn (ms):"
: > "$work/whole-t"; : > "$work/whole-p"; : > "$work/whole-f"; : > "$work/whole-i"
for (( r = 0; r < repeats; r++ )); do
  t=$(tessaly_once "$per_set"); echo "${t%% *}" >> "$work/whole-t"
  [ "${WHOLE_ONLY:-0}" = 1 ] || puzzle_once "$per_set" >> "$work/whole-p"
  fasttree_once >> "$work/whole-f"
  iqtree_once >> "$work/whole-i"
done
awk -v t="$(median < "$work/whole-t")" -v p="$(median < "$work/whole-p")" -v f="$(median < "$work/whole-f")" \
    -v i="$(median < "$work/whole-i")" -v n="$per_set" 'BEGIN {
  printf "  tessaly %d orderings %10.1f\n", n, t / 1e6
  if (p > 0) printf "  TREE-PUZZLE %d steps %10.1f   tessaly / TREE-PUZZLE %.2f\n", n, p / 1e6, t / p
  printf "  FastTree %20.1f   tessaly / FastTree %.2f\n  IQ-TREE %21.1f   tessaly / IQ-TREE %.2f\n", f / 1e6, t / f, i / 1e6, t / i
}'
