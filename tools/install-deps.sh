#!/usr/bin/env bash
# Installs the Debian packages of one set: "demo" (building the programs and
# running the demo) or "test" (everything: tests, sanitizer and fuzz builds,
# benchmarks, the study and its Slurm cluster).
# Runs no apt command at all when everything is present; as a non-root user
# it prints the install line instead of trying.
set -euo pipefail

demo=(
  cmake make g++ libcli11-dev nlohmann-json3-dev
  libeigen3-dev
  phylip help2man zlib1g-dev
)
test=(
  "${demo[@]}"
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  snakemake gnuplot-nox fasttree tree-puzzle iqtree
  slurm-wlm munge man-db
)

case "${1:-}" in
  demo) packages=("${demo[@]}") ;;
  test) packages=("${test[@]}") ;;
  *)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
