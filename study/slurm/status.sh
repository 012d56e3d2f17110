#!/usr/bin/env bash
# Snakemake cluster status command: prints "running", "success" or "failed"
# for the Slurm job id it is given, from scontrol (no accounting database
# needed). A Slurm that briefly does not answer counts as "running", so
# that Snakemake asks again instead of giving up.
set -u
id=$1

if ! out=$(scontrol show job --oneliner "$id" 2>&1); then
  case $out in
    *"Invalid job id"*)
      # Slurm forgets a finished job MinJobAge seconds after its end;
      # then only an accounting database knows how it ended.
      state=$(sacct --noheader --parsable2 --allocations --jobs="$id" --format=State 2>/dev/null | head -n 1)
      if [ -z "$state" ]; then
        echo "status.sh: Slurm no longer knows job $id and has no accounting; counting it as failed" >&2
        echo failed
        exit 0
      fi
      ;;
    *)
      echo running
      exit 0
      ;;
  esac
else
  state=$(grep -o 'JobState=[A-Z_]*' <<<"$out" | head -n 1)
  state=${state#JobState=}
fi

case ${state%% *} in
  COMPLETED) echo success ;;
  BOOT_FAIL | CANCELLED | DEADLINE | FAILED | NODE_FAIL | OUT_OF_MEMORY | PREEMPTED | REVOKED | SPECIAL_EXIT | TIMEOUT)
    echo failed ;;
  *) echo running ;;
esac
