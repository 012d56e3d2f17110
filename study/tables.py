"""The study's results: results.csv (every figure, a row per cell and
method), results.md (the design, the programs and their settings, the
machine and the time, then a table per measure) and the plot's data."""

import json
from dataclasses import dataclass

import measures

# Paired tests are significant below this, after Holm's correction over the
# peers of a cell (one family per test).
LEVEL = 0.05
PROGRAMS = ["tessaly", "PHYLIP", "FastTree", "TREE-PUZZLE", "IQ-TREE"]


@dataclass
class Study:
    design: str
    cells: list  # (tree, length, diameter or None)
    methods: list
    analysis: dict  # method -> its settings (methods.describe)
    depths: bool
    titles: dict  # tree -> panel title
    simulation: str
    datasets: int
    seed: int
    overrides: dict
    imported: dict  # tree -> its data file made elsewhere (file, tree, format)


def mean_error(values):
    """Mean and standard error, (None, None) without values."""
    if not values:
        return None, None
    return measures.mean_and_standard_error(values)


def rows(study, result_of, taxa_of):
    """A row per cell and method, in the order of the settings: its measures
    and, for each peer, the paired tests against tessaly."""
    found = []
    for cell in study.cells:
        taxa = taxa_of(cell)
        results = {method: result_of(method, cell) for method in study.methods}
        cell_rows = []
        for method in study.methods:
            result = results[method]
            n = result["datasets"]
            row = {
                "cell": cell,
                "method": method,
                "found": measures.measure(result["distances"], taxa),
                "false positives": mean_error(result["false positives"]),
                "false negatives": mean_error(result["false negatives"]),
                "wall": result["wall"] / n,
                "cpu": result["cpu"] / n,
                "saturated": result.get("saturated pairs"),
                "quartet errors": mean_error(result.get("quartet_errors")),
                "quartet ties": mean_error(result.get("quartet_error_ties"))[0],
                "result": result,
            }
            if method != "tessaly" and "tessaly" in results:
                mine = results["tessaly"]["distances"]
                row["mcnemar"] = measures.mcnemar_exact([d == 0 for d in mine], [d == 0 for d in result["distances"]])
                row["sign"] = measures.sign_test(mine, result["distances"])
            cell_rows.append(row)
        peers = [row for row in cell_rows if "mcnemar" in row]
        for test in ("mcnemar", "sign"):
            for row, adjusted in zip(peers, measures.holm([row[test] for row in peers])):
                row[f"{test} holm"] = adjusted
        found += cell_rows
    return found


def number(value, digits):
    return "" if value is None else f"{value:.{digits}f}"


def column_values(row, largest):
    found = row["found"]
    tree, length, diameter = row["cell"]
    fp, fp_error = row["false positives"]
    fn, fn_error = row["false negatives"]
    qe, qe_error = row["quartet errors"]
    saturated = row["saturated"]
    counts = found.counts + [0] * (largest + 1 - len(found.counts))
    return [
        tree, diameter or "", length, row["method"], found.datasets, found.taxa, found.zeros,
        f"{found.proportion:.4f}", f"{found.low:.4f}", f"{found.high:.4f}", f"{found.mean:.4f}",
        number(found.standard_error, 4), f"{found.normalised:.4f}",
        number(fp, 4), number(fp_error, 4), number(fn, 4), number(fn_error, 4),
        number(qe, 4), number(qe_error, 4), number(row["quartet ties"], 4),
        "" if saturated is None else sum(saturated), "" if saturated is None else sum(1 for pairs in saturated if pairs),
        *(number(row.get(key), 6) for key in ("mcnemar", "mcnemar holm", "sign", "sign holm")),
        f"{row['wall']:.4f}", f"{row['cpu']:.4f}",
        *counts,
    ]


HEADER = [
    "model tree", "diameter", "length", "method", "data sets", "taxa", "zeros",
    "recovered", "recovered low", "recovered high", "mean distance", "standard error",
    "normalised distance", "false positives", "false positives se", "false negatives", "false negatives se",
    "quartet errors", "quartet errors se", "quartet error ties", "saturated pairs", "saturated data sets",
    "mcnemar p", "mcnemar p holm", "sign p", "sign p holm", "wall seconds", "cpu seconds",
]


def write_csv(study, rows, path):
    largest = max(len(row["found"].counts) for row in rows) - 1
    with open(path, "w") as file:
        file.write(",".join(["design", *HEADER, *(f"d{d}" for d in range(largest + 1))]) + "\n")
        for row in rows:
            file.write(",".join(str(value) for value in [study.design, *column_values(row, largest)]) + "\n")


def percent(value):
    return f"{100 * value:.1f}"


def mark(row, test):
    """A paired test of tessaly against this peer that is significant."""
    return " *" if row.get(f"{test} holm", 1.0) < LEVEL else ""


def entry_recovered(row):
    found = row["found"]
    return f"{percent(found.proportion)} [{percent(found.low)}, {percent(found.high)}]{mark(row, 'mcnemar')}"


def with_error(mean, error, digits=2):
    if mean is None:
        return "—"
    return f"{mean:.{digits}f}" + ("" if error is None else f" ± {error:.{digits}f}")


def entry_distance(row):
    found = row["found"]
    return with_error(found.mean, found.standard_error) + mark(row, "sign")


def entry_splits(row):
    return f"{with_error(*row['false positives'])} / {with_error(*row['false negatives'])}"


def entry_quartets(row):
    mean, error = row["quartet errors"]
    if mean is None:
        return "—"
    return f"{with_error(mean, error, 1)} ({row['quartet ties']:.1f} ties)"


def entry_saturated(row):
    saturated = row["saturated"]
    if saturated is None:
        return "—"
    flagged = sum(1 for pairs in saturated if pairs)
    return f"{sum(saturated)} pairs in {flagged} data set{'' if flagged == 1 else 's'}" + (" †" if flagged else "")


def entry_time(row):
    return f"{row['wall']:.3f} / {row['cpu']:.3f}"


def versions(rows):
    found = {}
    for row in rows:
        for program, version in row["result"]["versions"].items():
            found.setdefault(program, set()).add(version)
    return ", ".join(f"{program} {' and '.join(sorted(found[program]))}" for program in PROGRAMS if program in found)


def write_table(file, study, rows, title, entry, note="", only=None):
    methods = [method for method in study.methods if only is None or only(method, rows)]
    if not methods:
        return
    file.write(f"## {title}\n\n" + (f"{note}\n\n" if note else ""))
    columns = ["model tree", *(["diameter"] if study.depths else []), "length", *methods]
    file.write("| " + " | ".join(columns) + " |\n")
    file.write("|" + "|".join("---" for _ in columns) + "|\n")
    per_cell = len(study.methods)
    for at in range(0, len(rows), per_cell):
        tree, length, diameter = rows[at]["cell"]
        entries = [entry(row) for row in rows[at : at + per_cell] if row["method"] in methods]
        file.write("| " + " | ".join([tree, *([diameter or ""] if study.depths else []), str(length), *entries]) + " |\n")
    file.write("\n")


def has(key):
    return lambda method, rows: any(row["method"] == method and row[key] not in (None, (None, None)) for row in rows)


def write_markdown(study, rows, path):
    depths = sorted({diameter for _, _, diameter in study.cells if diameter}, key=float)
    wall = sum(row["result"]["wall"] for row in rows)
    cpu = sum(row["result"]["cpu"] for row in rows)
    machines = sorted({row["result"]["machine"] for row in rows})
    span = max(row["result"]["ended"] for row in rows) - min(row["result"]["started"] for row in rows)
    with open(path, "w") as file:
        file.write(
            f"# Accuracy study: design {study.design}\n\n"
            f"{study.datasets} data sets per cell, simulated with `{study.simulation}`"
            + (f", the largest distance between two taxa scaled to {', '.join(depths)}" if depths else "")
            + f"; base seed {study.seed}."
            + "".join(f" `{tree}`: data made elsewhere, `{given['file']}` ({given['format']} format) on the model "
                      f"tree `{given['tree']}`." for tree, given in study.imported.items())
            + ("" if not study.overrides else " Values given on the command line: "
               + ", ".join(f"`{key}={json.dumps(value)}`" for key, value in sorted(study.overrides.items())) + ".")
            + "\n\n## Methods\n\n| method | model | settings |\n|---|---|---|\n"
        )
        for method in study.methods:
            settings = study.analysis[method]
            file.write(f"| {method} | {settings.get('model') or 'none'} | {settings['settings']} |\n")
        file.write(
            f"\nPrograms: {versions(rows)}.\n\n"
            "## Machine and time\n\n"
            f"{'; '.join(machines)}. The methods' programs took {wall:.1f} s wall and {cpu:.1f} s CPU in all; "
            f"from the first method's job to the end of the last, {span / 60:.1f} min.\n\n"
        )
        write_table(file, study, rows, "Recovered (% of data sets, 95 % Wilson interval)", entry_recovered,
                    "The percentage of data sets whose tree equals the model tree. * marks a peer that differs "
                    "from tessaly by McNemar's exact test on the same data sets (p < 0.05 after Holm's "
                    "correction over the peers of the cell).")
        write_table(file, study, rows, "Mean symmetric difference from the model tree (± standard error)",
                    entry_distance,
                    "Normalised by 2(n - 3) in results.csv. * marks a peer whose distances differ from "
                    "tessaly's by the paired sign test (p < 0.05 after Holm's correction over the peers of the cell).")
        write_table(file, study, rows, "False positive / false negative splits (mean ± standard error)", entry_splits)
        write_table(file, study, rows, "Tessaly's quartet errors (mean per data set ± standard error)", entry_quartets,
                    "Quartets whose chosen topology is not the model tree's, and how many of them were ties.",
                    only=has("quartet errors"))
        write_table(file, study, rows, "dnadist's saturated pairs", entry_saturated,
                    "Pairs of taxa dnadist gave distance -1 (too far apart for its model); † marks neighbour "
                    "joining's trees on such data sets, which it built from the -1 distances.",
                    only=has("saturated"))
        write_table(file, study, rows, "Time per data set (seconds wall / CPU)", entry_time,
                    "Of the method's programs, from each job's own run (tessaly's includes its consense and treedist).")


def write_plot_data(study, rows, data, panels, series):
    """Lines "panel series x recovered low high normalised" for gnuplot,
    a title per panel, and per series its colour (the method's place),
    its dash (the length's place) and its label. With several
    depths, a panel per model tree with the depth on the x axis and a series
    per method and length; otherwise a panel per tree (and depth) against
    the sites, a series per method."""
    depths = {diameter for _, _, diameter in study.cells}
    by_depth = len(depths) > 1 and None not in depths
    lengths = sorted({length for _, length, _ in study.cells})
    titles = {}
    names = {}
    points = []
    for row in rows:
        tree, length, diameter = row["cell"]
        key = tree if by_depth else (tree, diameter)
        titles.setdefault(key, study.titles[tree] + (f" - largest distance {diameter}" if diameter and not by_depth else ""))
        name = f"{row['method']}@{length}" if by_depth else row["method"]
        label = study.analysis[row["method"]]["label"] + (f", {length} sites" if by_depth else "")
        dash = lengths.index(length) + 1 if by_depth else 1
        names.setdefault(name, (row["method"], dash, label))
        x = diameter if by_depth else length
        found = row["found"]
        points.append((list(titles).index(key) + 1, list(names).index(name), name, float(x), found))
    points.sort(key=lambda point: point[:2] + (point[3],))
    with open(data, "w") as file:
        file.write("# panel series x percent low high normalised\n")
        for panel, _, name, x, found in points:
            file.write(f"{panel} {name} {x:g} {percent(found.proportion)} {percent(found.low)} "
                       f"{percent(found.high)} {found.normalised:.4f}\n")
    with open(panels, "w") as file:
        file.write("".join(f"{title}\n" for title in titles.values()))
    with open(series, "w") as file:
        file.write("".join(
            f"{name}\t{study.methods.index(method) + 1}\t{dash}\t{label}\n" for name, (method, dash, label) in names.items()
        ))
