"""Checks the results of a finished study run.

Usage: check_results.py RESULTS DATASETS "METHOD..." "CELL..." "TITLE|..."
       check_results.py --same RESULTS RESULTS

RESULTS is a design's results folder. Its results.csv must hold a row per
cell (TREE_LENGTH, or TREE_dDIAMETER_LENGTH) and method, in this order, with
measures that agree with each other and with the cell's data sets; every
data file was shuffled; every method compared its trees, with the taxa's own
names, with the cell's model tree; every figure of results.md is that of
results.csv; the plot has a panel per title and a line per method. With
--same, the two folders' results are the same but for the times. Exits
non-zero with one line on the first fault."""

import csv
import json
import math
import re
import sys

LEGEND = {"tessaly": "Tessaly invariants", "tree-puzzle-own": "TREE-PUZZLE (JC), own consensus", "nj": "neighbour joining", "nj-jc": "neighbour joining (JC)",
          "nj-k2p": "neighbour joining (K2P)", "parsimony": "parsimony", "ml": "FastTree",
          "tree-puzzle": "TREE-PUZZLE", "iqtree": "IQ-TREE"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
TIME_COLUMNS = ("wall seconds", "cpu seconds")
NUMBER = re.compile(r"[-+]?\d+(?:\.\d+)?(?:e[-+]\d+)?")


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
    # Each data set's false positive and negative splits add up to its distance.
    check(abs(float(row["false positives"]) + float(row["false negatives"]) - mean) < 2e-4, f"{where}: split errors")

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


def wilson(successes, trials, z=1.959963984540054):
    p = successes / trials
    centre = (p + z * z / (2 * trials)) / (1 + z * z / trials)
    half = z / (1 + z * z / trials) * math.sqrt(p * (1 - p) / trials + z * z / (4 * trials * trials))
    return max(0.0, centre - half), min(1.0, centre + half)


def holm(values):
    order = sorted(range(len(values)), key=lambda at: values[at])
    adjusted, running = [0.0] * len(values), 0.0
    for rank, at in enumerate(order):
        running = max(running, min(1.0, (len(values) - rank) * values[at]))
        adjusted[at] = running
    return adjusted


def value(row, column, scale=1.0):
    return None if row[column] == "" else float(row[column]) * scale


def expected_entries(row):
    """Per table of results.md (by the start of its title), the figures its
    entry of this row shows, from results.csv alone, and its mark."""
    n = int(row["data sets"])
    low, high = wilson(int(row["zeros"]), n)
    significant = lambda column: row[column] != "" and float(row[column]) < 0.05
    flagged = int(row["saturated data sets"] or 0)
    return {
        "Recovered": ([100 * int(row["zeros"]) / n, 100 * low, 100 * high], " *" if significant("mcnemar p holm") else ""),
        "Mean symmetric": ([value(row, "mean distance"), value(row, "standard error")],
                           " *" if significant("sign p holm") else ""),
        "Recovery difference": ([value(row, column) for column in
                                 ("recovery difference", "recovery difference low", "recovery difference high",
                                  "mcnemar p holm")], " *" if significant("mcnemar p holm") else ""),
        "False negative": ([value(row, column) for column in
                            ("false negatives", "false negatives se", "false positives", "false positives se")], ""),
        "Symmetric difference minus": ([value(row, column) for column in
                                        ("distance difference", "distance difference low", "distance difference high",
                                         "sign p holm")], " *" if significant("sign p holm") else ""),
        "Quartet distance": ([value(row, "quartet distance", 100), value(row, "quartet distance se", 100)], ""),
        "Tessaly's quartet": ([value(row, column) for column in
                               ("quartet errors", "quartet errors se", "quartet error ties")], ""),
        "dnadist's": ([value(row, "saturated pairs"), flagged], " †" if flagged else ""),
        "Time": ([value(row, "wall seconds"), value(row, "cpu seconds")], ""),
    }


def check_markdown(rows, markdown, methods):
    """Every entry of every table, and the total time, is what results.csv
    gives, to the digits shown."""
    sections = re.split(r"^## ", markdown, flags=re.M)
    seen = set()
    for section in sections[1:]:
        title = section.split("\n", 1)[0]
        lines = [line for line in section.splitlines() if line.startswith("| ")]
        if title == "Methods":
            check(sorted(line.split(" | ")[0][2:] for line in lines[1:]) == sorted(methods), "results.md: the methods' table")
            continue
        if title == "Over all cells":
            check_overall(rows, lines)
            continue
        if title.startswith("Machine"):
            match = re.search(r"took ([\d.]+) s wall and ([\d.]+) s CPU", section)
            for found, column in zip(match.groups(), TIME_COLUMNS):
                total = sum(float(row[column]) * int(row["data sets"]) for row in rows)
                check(abs(float(found) - total) <= 0.05 + 1e-4 * len(rows) * 100, f"results.md: total {column}")
            continue
        kind = next(key for key in expected_entries(rows[0]) if title.startswith(key))
        seen.add(kind)
        header = lines[0].strip("| ").split(" | ")
        shown = header[header.index("length") + 1 :]
        by_cell = {}
        for row in rows:
            by_cell.setdefault((row["model tree"], row["diameter"], row["length"]), {})[row["method"]] = row
        cells = list(by_cell)
        check(len(lines) - 1 == len(cells), f"results.md: {title} has {len(lines) - 1} rows for {len(cells)} cells")
        for line, cell in zip(lines[1:], cells):
            words = line.strip("| ").split(" | ")
            check(words[: header.index("length") + 1] == [cell[0], *([cell[1]] if "diameter" in header else []), cell[2]],
                  f"results.md: {title}: row {line}")
            for method, entry in zip(shown, words[header.index("length") + 1 :]):
                figures, mark = expected_entries(by_cell[cell][method])[kind]
                if entry == "—":
                    check(all(figure is None for figure in figures), f"results.md: {title}, {cell}, {method} is empty")
                    continue
                found = [float(number) for number in NUMBER.findall(entry)]
                digits = [len(number.split("e")[0].split(".")[1]) if "." in number else 0 for number in NUMBER.findall(entry)]
                wanted = [figure for figure in figures if figure is not None]
                check(len(found) == len(wanted) and all(
                    abs(got - want) <= 0.5 * 10 ** -places * (abs(want) if "e" in shown_number else 1)
                    + 1e-4 * max(1, abs(want))
                    for got, want, places, shown_number in zip(found, wanted, digits, NUMBER.findall(entry))
                ), f"results.md: {title}, {cell}, {method}: {entry} where results.csv gives {wanted}")
                check(entry.endswith(mark) and (mark or not entry.endswith(("*", "†"))),
                      f"results.md: {title}, {cell}, {method}: {entry} is marked otherwise than results.csv says")
    wanted = {"Recovered", "Mean symmetric", "False negative", "Quartet distance", "Time",
              *(["Tessaly's quartet"] if "tessaly" in methods else []),
              *(["Recovery difference", "Symmetric difference minus"] if "tessaly" in methods and len(methods) > 1 else [])}
    check(wanted <= seen, f"results.md has only the tables {seen}")
    # The marks come from Holm's correction over the peers of each cell.
    for cell_rows in by_cell.values():
        peers = [row for row in cell_rows.values() if row["mcnemar p"] != ""]
        for test in ("mcnemar p", "sign p"):
            for row, adjusted in zip(peers, holm([float(row[test]) for row in peers])):
                check(abs(float(row[f"{test} holm"]) - adjusted) < 1e-5, f"results.csv: {test} holm of {row['method']}")


def check_overall(rows, lines):
    """Each method's line of the table over all cells: its means and its
    cells better and worse than tessaly, from results.csv."""
    check(len(lines) - 1 == len({row["method"] for row in rows}), "results.md: over all cells: a line per method")
    for line in lines[1:]:
        words = line.strip("| ").split(" | ")
        mine = [row for row in rows if row["method"] == words[0]]
        mean = lambda column: sum(float(row[column]) for row in mine) / len(mine)
        significant = [row for row in mine if row["mcnemar p holm"] != "" and float(row["mcnemar p holm"]) < 0.05]
        better = sum(1 for row in significant if float(row["recovery difference"]) > 0)
        wanted = [100 * mean("recovered"), mean("false negatives"), 100 * mean("quartet distance")]
        found = [float(word) for word in words[2:5]]
        check(all(abs(got - want) <= 0.051 for got, want in zip(found, wanted)),
              f"results.md: over all cells, {words[0]}: {words[2:5]} where results.csv gives {wanted}")
        check(words[5] == ("—" if words[0] == "tessaly" else f"{better} / {len(significant) - better}"),
              f"results.md: over all cells, {words[0]}: better / worse {words[5]}")


def without_times(results):
    """results.csv without the time columns, results.md without its time
    sections: what a run must repeat."""
    with open(f"{results}/results.csv") as file:
        table = [{key: item for key, item in row.items() if key not in TIME_COLUMNS} for row in csv.DictReader(file)]
    with open(f"{results}/results.md") as file:
        sections = re.split(r"^(?=## )", file.read(), flags=re.M)
    return table, [section for section in sections if not section.startswith(("## Machine", "## Time"))]


def main(results, datasets, methods, cells, titles):
    datasets, methods, cells, titles = int(datasets), methods.split(), cells.split(), titles.split("|")
    with open(f"{results}/results.csv") as file:
        rows = list(csv.DictReader(file))
    check(len(rows) == len(cells) * len(methods), f"results.csv has {len(rows)} rows")
    with open(f"{results}/results.md") as file:
        markdown = file.read()
    for at, row in enumerate(rows):
        check_row(results, datasets, row, cells[at // len(methods)], methods[at % len(methods)], markdown)
    check_markdown(rows, markdown, methods)
    with open(f"{results}/accuracy.svg") as file:
        svg = file.read()
    check("<svg" in svg, "accuracy.svg is no SVG picture")
    for title in titles:
        check(title in svg, f"accuracy.svg has no panel titled {title}")
    for method in methods:
        check(LEGEND[method] in svg, f"accuracy.svg has no line of {method}")
    with open(f"{results}/accuracy.png", "rb") as file:
        check(file.read(8) == PNG_SIGNATURE, "accuracy.png is no PNG picture")
    with open(f"{results}/accuracy.pdf", "rb") as file:
        check(file.read(5) == b"%PDF-", "accuracy.pdf is no PDF document")


if __name__ == "__main__":
    if sys.argv[1] == "--same":
        check(without_times(sys.argv[2]) == without_times(sys.argv[3]),
              f"the results of {sys.argv[2]} and {sys.argv[3]} differ in more than their times")
    else:
        main(*sys.argv[1:])
