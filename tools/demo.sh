#!/usr/bin/env bash
# Runs set-up and tessaly on the bundled example in a fresh working folder
# under the build folder, answering their prompts, and shows the report.
# The example: 10 data sets of 150 sites simulated on examples/models/AA.nwk
# (12 taxa), and that tree's topology as the reference AA.tree.
# Usage: demo.sh [BUILD [PROGRAMS]]: the programs are the build's, or
# those in the folder PROGRAMS (an installed package's /usr/bin).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
demo="$build/demo"
if [ -n "${2:-}" ]; then
  setup="$2/tessaly-setup"
  tessaly="$2/tessaly"
else
  setup="$build/setup/tessaly-setup"
  tessaly="$build/tessaly/tessaly"
fi

rm -rf "$demo"
mkdir -p "$demo"
cp "$source/examples/demo/xA_demo.txt" "$source/examples/demo/AA.tree" "$demo/"
cd "$demo"

printf '/usr/lib/phylip\n\n' | "$setup" > setup.log
# Random mode with 100 orderings per data set, with a fixed seed; the
# dialogue's console, and its note on what exhaustive mode would take,
# stay in the log.
printf 'xA_demo.txt\nn\n100\n\n\n' | TESSALY_SEED="${TESSALY_SEED:-1}" "$tessaly" > tessaly.log 2>&1 ||
  { cat tessaly.log >&2; exit 1; }

echo "Demo working folder: $demo"
echo "Consensus trees (outtree_xA_demo.txt):"
cat outtree_xA_demo.txt
echo
echo "Report (Average_xA_demo.txt), against AA.tree = $(cat AA.tree):"
cat Average_xA_demo.txt
