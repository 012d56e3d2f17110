#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
# Runs no apt command at all when everything is present; as a non-root user
# it prints the install line instead of trying.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  phylip
  snakemake gnuplot-nox
  slurm-wlm munge
)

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
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
