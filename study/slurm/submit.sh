#!/usr/bin/env bash
# Snakemake cluster submit command: hands a job script to
# "sbatch --parsable" with the options Snakemake formatted from the rule's
# resources, and prints the Slurm job id. An empty "--partition=" is left
# out (the cluster's default partition), and the folder of "--output=" is
# created, as Slurm would otherwise lose the job's log.
set -euo pipefail
args=()
for arg in "$@"; do
  case $arg in
    --partition=) ;;
    --output=*)
      mkdir -p "$(dirname "${arg#--output=}")"
      args+=("$arg")
      ;;
    *) args+=("$arg") ;;
  esac
done
id=$(sbatch --parsable "${args[@]}")
echo "${id%%;*}"
