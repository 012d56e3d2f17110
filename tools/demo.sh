#!/usr/bin/env bash
# Runs set-up and tessaly on the bundled example in a fresh working folder
# under the build folder, answering their prompts, and shows the report.
# The example: 10 data sets of 150 sites simulated on examples/models/AA.nwk
# (12 taxa), and that tree's topology as the reference AA.tree.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
demo="$build/demo"

rm -rf "$demo"
mkdir -p "$demo"
cp "$source/examples/demo/xA_demo.txt" "$source/examples/demo/AA.tree" "$demo/"
cd "$demo"

printf '/usr/lib/phylip\n\n' | "$build/setup/tessaly-setup" > setup.log
# Random mode with 100 orderings per data set, with a fixed seed.
printf 'xA_demo.txt\nn\n100\n\n\n' | TESSALY_SEED="${TESSALY_SEED:-1}" "$build/tessaly/tessaly" > tessaly.log

echo "Demo working folder: $demo"
echo "Consensus trees (outtree_xA_demo.txt):"
cat outtree_xA_demo.txt
echo
echo "Report (Average_xA_demo.txt), against AA.tree = $(cat AA.tree):"
cat Average_xA_demo.txt
