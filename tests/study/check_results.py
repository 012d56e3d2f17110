"""Checks the results of a finished study run.

Usage: check_results.py RESULTS DATASETS "METHOD..." "CELL..." "TITLE|..."

RESULTS is a design's results folder. Its results.csv must hold a row per
cell (TREE_LENGTH, or TREE_dDIAMETER_LENGTH) and method, in this order, with
measures that agree with each other and with the cell's data sets; every
data file was shuffled; every method compared its trees, with the taxa's own
names, with the cell's model tree; the plot has a panel per title and a line
per method. Exits non-zero with one line on the first fault."""

import csv
import json
import re
import sys

LEGEND = {"tessaly": "Tessaly", "nj": "neighbour joining", "parsimony": "parsimony", "ml": "maximum likelihood"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def leaf_names(tree):
    return set(re.findall(r"[(,]\s*([^\s(),:;]+)", tree))


def check_row(results, datasets, row, cell, method, markdown):
    tree, diameter, length = re.fullmatch(r"(.+?)(?:_d([0-9.]+))?_(\d+)", cell).groups()
    check(
        (row["model tree"], row["diameter"], row["length"], row["method"]) == (tree, diameter or "", length, method),
        f"results.csv: row {row} where {cell}, {method} belongs",
    )
    n, zeros, taxa = int(row["data sets"]), int(row["zeros"]), int(row["taxa"])
    counts = [int(row[f"d{distance}"]) for distance in range(2 * (taxa - 3) + 1)]
    where = f"results.csv, {cell}, {method}"
    check(n == datasets and sum(counts) == n and counts[0] == zeros, f"{where}: distances {counts} of {n}")
    check(abs(float(row["recovered"]) - zeros / n) < 1e-4, f"{where}: recovered {row['recovered']}")
    check(float(row["recovered low"]) <= zeros / n <= float(row["recovered high"]), f"{where}: the interval")
    mean = sum(distance * count for distance, count in enumerate(counts)) / n
    check(abs(float(row["mean distance"]) - mean) < 1e-4, f"{where}: mean {row['mean distance']}")
    check(abs(float(row["normalised distance"]) - mean / (2 * (taxa - 3))) < 1e-4, f"{where}: normalised")

    folder = f"{results}/work/{cell}"
    with open(f"{folder}/{cell}") as file:
        order = [line.split()[0] for line in file.read().splitlines()[1 : taxa + 1]]
    check(order != sorted(order, key=lambda name: int(name[1:])), f"{folder}: the taxa were not shuffled")
    with open(f"{folder}/{tree}.tree") as file:
        reference = file.read()
    compared = f"{folder}/intree2" if method == "tessaly" else f"{folder}/{method}/scoring/intree2"
    with open(compared) as file:
        check(file.read() == reference, f"{folder}: {method} was not compared with {tree}.tree")
    if method == "tessaly":
        with open(f"{folder}/Summary_{cell}") as file:
            check(json.load(file)["settings"]["reference"] == f"{tree}.tree", f"{folder}: the run summary")
    else:
        with open(f"{folder}/{method}/trees") as file:
            trees = file.read().split()
        check(len(trees) == n, f"{folder}/{method}/trees holds {len(trees)} trees")
        check(all(leaf_names(one) == leaf_names(reference) for one in trees), f"{folder}/{method}: the taxa's names")
    check(f"| {tree} |" in markdown, f"results.md lacks the rows of {tree}")


def main(results, datasets, methods, cells, titles):
    datasets, methods, cells, titles = int(datasets), methods.split(), cells.split(), titles.split("|")
    with open(f"{results}/results.csv") as file:
        rows = list(csv.DictReader(file))
    check(len(rows) == len(cells) * len(methods), f"results.csv has {len(rows)} rows")
    with open(f"{results}/results.md") as file:
        markdown = file.read()
    for at, row in enumerate(rows):
        check_row(results, datasets, row, cells[at // len(methods)], methods[at % len(methods)], markdown)
    with open(f"{results}/accuracy.svg") as file:
        svg = file.read()
    check("<svg" in svg, "accuracy.svg is no SVG picture")
    for title in titles:
        check(title in svg, f"accuracy.svg has no panel titled {title}")
    for method in methods:
        check(LEGEND[method] in svg, f"accuracy.svg has no line of {method}")
    with open(f"{results}/accuracy.png", "rb") as file:
        check(file.read(8) == PNG_SIGNATURE, "accuracy.png is no PNG picture")


if __name__ == "__main__":
    main(*sys.argv[1:])
