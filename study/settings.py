"""Checks of the study's settings that the workflow makes when it is read,
before any job: numbers as written, the results folder of a run with
overrides, panel titles, and the values handed to Slurm."""

import hashlib
import json
import re

import yaml

# What YAML 1.1 reads as a whole number, and the decimal form of it; the
# rest (010 is 8, 0x10 is 16, 1_000 is 1000, 1:30 is 90) is refused.
DECIMAL = re.compile(r"[-+]?(0|[1-9][0-9]*)")


class SettingsError(Exception):
    """A setting the study cannot run with; the message is one line."""


def check_decimal_numbers(path):
    """Refuses a whole number of a YAML file that is not written in decimal,
    which YAML would read otherwise than it reads."""
    with open(path) as file:
        root = yaml.compose(file, Loader=yaml.SafeLoader)
    pending = [((), root)] if root is not None else []
    while pending:
        where, node = pending.pop()
        if isinstance(node, yaml.MappingNode):
            pending += [((*where, key.value), value) for key, value in node.value]
        elif isinstance(node, yaml.SequenceNode):
            pending += [((*where, str(at)), item) for at, item in enumerate(node.value)]
        elif node.tag == "tag:yaml.org,2002:int" and not DECIMAL.fullmatch(node.value):
            line = node.start_mark.line + 1
            raise SettingsError(
                f"{path}, line {line}: {'.'.join(where)}: {node.value} is not a decimal number "
                "(YAML would read it in another base); write it in decimal digits"
            )


# Settings that say where programs are or how jobs run, not what is studied.
NOT_DESIGN = ("design", "build", "programs", "phylip", "threads", "slurm")


def merge(settings, over):
    """`over` merged into `settings` as Snakemake merges its configuration
    files: a mapping key by key, any other value replacing."""
    for key, value in over.items():
        if isinstance(value, dict) and isinstance(settings.get(key), dict):
            merge(settings[key], value)
        else:
            settings[key] = value
    return settings


def design_settings(paths):
    """The settings that the files give, each later file over the earlier
    ones."""
    merged = {}
    for path in paths:
        with open(path) as file:
            merge(merged, yaml.safe_load(file) or {})
    return merged


def results_name(design, given, config):
    """The results folder of a design: its name, and with values that the
    command line changed (`config` against the files' settings `given`) a
    tag of them, so that they never write over the design's own results.
    Returns the name and the changed values that count."""
    counted = {key: value for key, value in config.items() if key not in NOT_DESIGN and given.get(key) != value}
    if not counted:
        return design, counted
    text = json.dumps(counted, sort_keys=True, separators=(",", ":"))
    return f"{design}-{hashlib.sha256(text.encode()).hexdigest()[:10]}", counted


def panel_title(text):
    """A panel title on one line: a description written as a YAML block
    ends in a line break, and the plot reads a title per line."""
    return " ".join(str(text).split())


# What sbatch takes: a partition list, and an output folder in which "%"
# and "\" would be read as sbatch's patterns.
PARTITION = re.compile(r"[A-Za-z0-9_.-]+(,[A-Za-z0-9_.-]+)*")


def slurm_settings(slurm):
    """The slurm section, checked: each value reaches sbatch as one argument
    of its own, so only values that sbatch reads as given are taken."""
    partition = "" if slurm.get("partition") is None else str(slurm["partition"])
    if partition and not PARTITION.fullmatch(partition):
        raise SettingsError(f"slurm partition {partition!r}: use partition names of letters, digits and _ . -, separated by commas")
    numbers = {}
    for key in ("minutes", "mem_mb", "cpus"):
        value = slurm.get(key)
        if isinstance(value, bool) or not isinstance(value, int) or value < 1:
            raise SettingsError(f"slurm {key} {value!r}: must be a whole number >= 1")
        numbers[key] = value
    logs = str(slurm.get("logs") or "")
    if not logs or any(char in logs for char in "%\\") or any(ord(char) < 32 or ord(char) == 127 for char in logs):
        raise SettingsError(
            f"slurm logs {logs!r}: name a folder without control characters, '%' or '\\' (sbatch reads those two as patterns)"
        )
    return dict(partition=partition, logs=logs, **numbers)
