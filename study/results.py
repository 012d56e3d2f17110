"""What each method's job leaves for the table, in <method>/result.json of
its cell: per data set the tree, its symmetric difference from the model
tree (treedist's), its false positive and false negative splits, its
quartet distance from the model tree, its taxa, and what the method
measures of its own (dnadist's saturated pairs, tessaly's
quartet errors); the wall and CPU time of its programs; the versions they
gave; and the machine it ran on."""

import json
import os
import platform
import re
import time

import quartets
import splits
from methods import MethodError

# The versions the programs print in their logs.
VERSIONS = {
    "PHYLIP": re.compile(r"program, version (\d[\w.]*)"),
    "FastTree": re.compile(r"FastTree Version (\d[\w.]*)"),
    "TREE-PUZZLE": re.compile(r"WELCOME TO TREE-PUZZLE (\d[\w.]*?)!"),
    "IQ-TREE": re.compile(r"^IQ-TREE (\d[\w.]*) built", re.M),
    "tessaly": re.compile(r"^tessaly (\d[\w.]*)$", re.M),
}


def versions_in(text):
    found = {}
    for program, pattern in VERSIONS.items():
        match = pattern.search(text)
        if match:
            found[program] = match.group(1)
    return found


def machine():
    """The machine a job ran on: processor, cores, system."""
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as file:
            for line in file:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


def record(path, job, trees, distances, reference, taxa, extra=None):
    """Writes a method's result.json; the split errors of every tree must
    add up to treedist's distance, or the trees were not read as treedist
    read them."""
    with open(reference) as file:
        model_tree = file.read()
    errors = []
    quartet_distances = []
    for index, (tree, distance) in enumerate(zip(trees, distances)):
        try:
            positives, negatives = splits.split_errors(tree, model_tree)
            quartet_distances.append(quartets.quartet_distance(tree, model_tree))
        except splits.TreeError as error:
            raise MethodError(f"data set {index + 1}: {error}; see {job.log}") from None
        if positives + negatives != distance:
            raise MethodError(
                f"data set {index + 1}: {positives} + {negatives} split errors, but treedist's distance is {distance}; see {job.log}"
            )
        errors.append((positives, negatives))
    with open(job.log) as file:
        versions = versions_in(file.read())
    result = {
        "datasets": len(trees),
        "distances": distances,
        "false positives": [positives for positives, _ in errors],
        "false negatives": [negatives for _, negatives in errors],
        "quartet distances": quartet_distances,
        "taxa": taxa,
        "wall": job.wall,
        "cpu": job.cpu,
        "started": job.started,
        "ended": time.time(),
        "versions": versions,
        "machine": machine(),
        "trees": trees,
        **(extra or {}),
    }
    with open(path + ".part", "w") as file:
        json.dump(result, file, indent=1)
        file.write("\n")
    os.replace(path + ".part", path)


def read(path):
    with open(path) as file:
        return json.load(file)
