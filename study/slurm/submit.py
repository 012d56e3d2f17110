#!/usr/bin/env python3
"""Snakemake cluster submit command: hands a job script to
"sbatch --parsable" and prints the Slurm job id.

The job's name, partition, time, memory, cores and log file come from the
properties Snakemake writes into the job script (the rule's resources),
never through a shell: each value reaches sbatch as one argument, as it is.
An empty partition is left out (the cluster's default), and the folder of
the log is created, as Slurm would otherwise lose the job's log.

Usage: submit.py JOBSCRIPT"""

import json
import os
import subprocess
import sys

PROPERTIES = "# properties = "


def job_properties(jobscript):
    with open(jobscript) as file:
        for line in file:
            if line.startswith(PROPERTIES):
                return json.loads(line[len(PROPERTIES):])
    sys.exit(f"submit.py: {jobscript} holds no job properties")


def sbatch_arguments(properties, jobscript):
    resources = properties["resources"]
    name = f"{properties['rule']}-{properties['wildcards'].get('length', 'all')}"
    arguments = [
        "sbatch", "--parsable",
        f"--job-name={name}",
        f"--time={resources['runtime']}",
        f"--mem={resources['mem_mb']}",
        f"--cpus-per-task={resources['cpus']}",
        f"--output={os.path.join(resources['slurm_logs'], name)}-%j.log",
    ]
    if resources.get("partition"):
        arguments.append(f"--partition={resources['partition']}")
    return [*arguments, jobscript]


def main(jobscript):
    properties = job_properties(jobscript)
    os.makedirs(properties["resources"]["slurm_logs"], exist_ok=True)
    done = subprocess.run(sbatch_arguments(properties, jobscript), stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"submit.py: sbatch ended with status {done.returncode}")
    # --parsable prints "id" or "id;cluster".
    print(done.stdout.strip().split(";")[0])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: submit.py JOBSCRIPT")
    main(sys.argv[1])
