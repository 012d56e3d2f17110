"""The study's results: results.csv (every figure, a row per cell and
method), results.md (the design, the programs and their settings, the
machine and the time, then a table per measure) and the plot's data."""

import json
import zlib
from dataclasses import dataclass, field

import measures
import methods
import quartets

# Paired tests are significant below this, after Holm's correction over a
# family of tests: those of one kind in a cell (the compared methods of the
# cell), or with `correction: design` those of one kind in the whole design.
LEVEL = 0.05
CORRECTIONS = ("cell", "design")
PROGRAMS = ["tessaly", "PHYLIP", "FastTree", "TREE-PUZZLE", "IQ-TREE"]
# The method every other is compared with, data set by data set.
BASELINE = "tessaly"
TESTS = ("mcnemar", "sign")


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
    correction: str = "cell"
    notes: list = field(default_factory=list)  # sentences results.md adds to the design's
    grid: dict = field(default_factory=dict)  # tree -> its grid point (zone, taxa, long, inner)


def mean_error(values):
    """Mean and standard error, (None, None) without values."""
    if not values:
        return None, None
    return measures.mean_and_standard_error(values)


def cell_taxa(cell, results):
    """The taxa of a cell's data sets, as the methods read them: tessaly's
    own reading where it ran (its summary), else the peers'; every data set
    of a cell has the same taxa."""
    counts = {count for result in results.values() for count in result.get("taxa", [])}
    if len(counts) != 1:
        raise ValueError(f"cell {cell}: the methods read data sets of {sorted(counts)} taxa")
    return counts.pop()


def compare(baseline, result):
    """The paired comparisons of a method with the baseline over the data
    sets both ran (a method may run only the first of them)."""
    n = min(baseline["datasets"], result["datasets"])
    mine, theirs = baseline["distances"][:n], result["distances"][:n]
    recovered_mine, recovered_theirs = [d == 0 for d in mine], [d == 0 for d in theirs]
    return {
        "paired": n,
        "mcnemar": measures.mcnemar_exact(recovered_mine, recovered_theirs),
        "sign": measures.sign_test(mine, theirs),
        "recovery difference": measures.recovery_difference(recovered_mine, recovered_theirs),
        "distance difference": measures.mean_difference(mine, theirs),
    }


def rows(study, result_of):
    """A row per cell and method, in the order of the settings: its measures
    and, for each method but the baseline, the paired comparisons with it;
    then Holm's correction over each family of tests."""
    found = []
    for cell in study.cells:
        results = {method: result_of(method, cell) for method in study.methods}
        taxa = cell_taxa(cell, results)
        for method in study.methods:
            result = results[method]
            n = result["datasets"]
            row = {
                "cell": cell,
                "method": method,
                "found": measures.measure(result["distances"], taxa),
                "false positives": mean_error(result["false positives"]),
                "false negatives": mean_error(result["false negatives"]),
                "quartet distance": mean_error(result.get("quartet distances")),
                "wall": result["wall"] / n,
                "cpu": result["cpu"] / n,
                "saturated": result.get("saturated pairs"),
                "quartet errors": mean_error(result.get("quartet_errors")),
                "quartet ties": mean_error(result.get("quartet_error_ties"))[0],
                "result": result,
            }
            if method != BASELINE and BASELINE in results:
                row.update(compare(results[BASELINE], result))
            found.append(row)
    families = {}
    for row in found:
        if "mcnemar" in row:
            families.setdefault(row["cell"] if study.correction == "cell" else None, []).append(row)
    for family in families.values():
        for test in TESTS:
            for row, adjusted in zip(family, measures.holm([row[test] for row in family])):
                row[f"{test} holm"] = adjusted
                row["family"] = len(family)
    return found


def information(study, method):
    """What a method was told of the data's process: the model it assumes."""
    return study.analysis[method].get("model") or "none (parsimony)"


def grouped(study):
    """The methods in groups of the model they were given, each group in
    the order of the settings, the groups in the order they first come."""
    groups = []
    for method in study.methods:
        if information(study, method) not in groups:
            groups.append(information(study, method))
    return [method for group in groups for method in study.methods if information(study, method) == group]


def number(value, digits):
    return "" if value is None else f"{value:.{digits}f}"


def scientific(value):
    """A p-value as results.csv and results.md give it: in scientific
    notation, so that a small one is not written as 0."""
    return "" if value is None else f"{value:.2e}"


def triple(row, key, scale=1.0):
    found = row.get(key)
    return [None, None, None] if found is None else [None if x is None else scale * x for x in found]


def column_values(row, largest):
    found = row["found"]
    tree, length, diameter = row["cell"]
    fp, fp_error = row["false positives"]
    fn, fn_error = row["false negatives"]
    qd, qd_error = row["quartet distance"]
    qe, qe_error = row["quartet errors"]
    saturated = row["saturated"]
    counts = found.counts + [0] * (largest + 1 - len(found.counts))
    return [
        tree, diameter or "", length, row["method"], found.datasets, found.taxa, found.zeros,
        f"{found.proportion:.4f}", f"{found.low:.4f}", f"{found.high:.4f}", f"{found.mean:.4f}",
        number(found.standard_error, 4), f"{found.normalised:.4f}",
        number(fp, 4), number(fp_error, 4), number(fn, 4), number(fn_error, 4),
        number(qd, 6), number(qd_error, 6),
        number(qe, 4), number(qe_error, 4), number(row["quartet ties"], 4),
        "" if saturated is None else sum(saturated), "" if saturated is None else sum(1 for pairs in saturated if pairs),
        row.get("paired", ""),
        *(number(x, 4) for x in triple(row, "recovery difference", 100)),
        *(number(x, 4) for x in triple(row, "distance difference")),
        *(scientific(row.get(key)) for key in ("mcnemar", "mcnemar holm", "sign", "sign holm")),
        row.get("family", ""),
        f"{row['wall']:.4f}", f"{row['cpu']:.4f}",
        *counts,
    ]


HEADER = [
    "model tree", "diameter", "length", "method", "data sets", "taxa", "zeros",
    "recovered", "recovered low", "recovered high", "mean distance", "standard error",
    "normalised distance", "false positives", "false positives se", "false negatives", "false negatives se",
    "quartet distance", "quartet distance se",
    "quartet errors", "quartet errors se", "quartet error ties", "saturated pairs", "saturated data sets",
    "paired data sets", "recovery difference", "recovery difference low", "recovery difference high",
    "distance difference", "distance difference low", "distance difference high",
    "mcnemar p", "mcnemar p holm", "sign p", "sign p holm", "holm tests", "wall seconds", "cpu seconds",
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
    """A paired test of the baseline against this method that is significant."""
    return " *" if row.get(f"{test} holm", 1.0) < LEVEL else ""


def entry_recovered(row):
    found = row["found"]
    return f"{percent(found.proportion)} [{percent(found.low)}, {percent(found.high)}]{mark(row, 'mcnemar')}"


def with_error(mean, error, digits=2):
    if mean is None:
        return "—"
    return f"{mean:.{digits}f}" + ("" if error is None else f" ± {error:.{digits}f}")


def with_interval(values, digits, test, row):
    mean, low, high = values
    if mean is None:
        return "—"
    interval = "" if low is None else f" [{low:+.{digits}f}, {high:+.{digits}f}]"
    return f"{mean:+.{digits}f}{interval} p={scientific(row[f'{test} holm'])}{mark(row, test)}"


def entry_recovery_difference(row):
    return "—" if "mcnemar" not in row else with_interval(triple(row, "recovery difference", 100), 1, "mcnemar", row)


def entry_distance_difference(row):
    return "—" if "sign" not in row else with_interval(triple(row, "distance difference"), 2, "sign", row)


def entry_distance(row):
    found = row["found"]
    return with_error(found.mean, found.standard_error) + mark(row, "sign")


def entry_splits(row):
    return f"{with_error(*row['false negatives'])} / {with_error(*row['false positives'])}"


def entry_quartet_distance(row):
    mean, error = row["quartet distance"]
    return "—" if mean is None else with_error(100 * mean, None if error is None else 100 * error, 2)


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
    methods = [method for method in grouped(study) if only is None or only(method, rows)]
    if not methods:
        return
    file.write(f"## {title}\n\n" + (f"{note}\n\n" if note else ""))
    columns = ["model tree", *(["diameter"] if study.depths else []), "length", *methods]
    file.write("| " + " | ".join(columns) + " |\n")
    file.write("|" + "|".join("---" for _ in columns) + "|\n")
    per_cell = len(study.methods)
    for at in range(0, len(rows), per_cell):
        tree, length, diameter = rows[at]["cell"]
        by_method = {row["method"]: row for row in rows[at : at + per_cell]}
        entries = [entry(by_method[method]) for method in methods]
        file.write("| " + " | ".join([tree, *([diameter or ""] if study.depths else []), str(length), *entries]) + " |\n")
    file.write("\n")


def has(key):
    return lambda method, rows: any(row["method"] == method and row.get(key) not in (None, (None, None)) for row in rows)


def family_note(study, rows):
    """How many tests Holm's correction is over."""
    sizes = sorted({row["family"] for row in rows if "family" in row})
    if not sizes:
        return ""
    counted = " or ".join(str(size) for size in sizes)
    if study.correction == "design":
        return f"Holm's correction over all {counted} tests of its kind in the design, `correction: design`"
    return (f"Holm's correction over the {counted} tests of its kind in each cell, one per method against "
            f"{BASELINE}; `correction: design` corrects over the whole design instead")


def write_markdown(study, rows, path):
    depths = sorted({diameter for _, _, diameter in study.cells if diameter}, key=float)
    wall = sum(row["result"]["wall"] for row in rows)
    cpu = sum(row["result"]["cpu"] for row in rows)
    machines = sorted({row["result"]["machine"] for row in rows})
    span = max(row["result"]["ended"] for row in rows) - min(row["result"]["started"] for row in rows)
    holm = family_note(study, rows)
    counts = {method: study.analysis[method].get("datasets") for method in study.methods}
    with open(path, "w") as file:
        file.write(
            f"# Accuracy study: design {study.design}\n\n"
            f"{study.datasets} data sets per cell, simulated with `{study.simulation}`"
            + (f", the largest distance between two taxa scaled to {', '.join(depths)}" if depths else "")
            + f"; base seed {study.seed}."
            + "".join(f" `{tree}`: data made elsewhere, `{given['file']}` ({given['format']} format) on the model "
                      f"tree `{given['tree']}`." for tree, given in study.imported.items())
            + "".join(f" {note}" for note in study.notes)
            + ("" if not study.overrides else " Values given on the command line: "
               + ", ".join(f"`{key}={json.dumps(value)}`" for key, value in sorted(study.overrides.items())) + ".")
            + "\n\n## Methods\n\nGrouped by the model each was given (the information it had of the data's "
            "process); a method with fewer data sets runs the first of each cell's, and its comparisons with "
            f"{BASELINE} are over those.\n\n| method | model given | data sets | settings |\n|---|---|---|---|\n"
        )
        for method in grouped(study):
            settings = study.analysis[method]
            given = min(counts[method] or study.datasets, study.datasets)
            file.write(f"| {method} | {information(study, method)} | {given} | {settings['settings']} |\n")
        file.write(
            f"\nPrograms: {versions(rows)}.\n\n"
            "## Machine and time\n\n"
            f"{'; '.join(machines)}. The methods' programs took {wall:.1f} s wall and {cpu:.1f} s CPU in all; "
            f"from the first method's job to the end of the last, {span / 60:.1f} min.\n\n"
        )
        write_overall(file, study, rows)
        write_table(file, study, rows, "Recovered (% of data sets, 95 % Wilson interval)", entry_recovered,
                    f"The percentage of data sets whose tree equals the model tree. * marks a method that differs "
                    f"from {BASELINE} by McNemar's exact test on the same data sets (p < 0.05 after {holm}).")
        write_table(file, study, rows, f"Recovery difference from {BASELINE} (percentage points, 95 % interval)",
                    entry_recovery_difference,
                    f"The method's recovery minus {BASELINE}'s on the same data sets, with Newcombe's interval for "
                    f"paired proportions, and McNemar's exact p after {holm}; * where it is < 0.05.",
                    only=has("mcnemar"))
        write_table(file, study, rows, "False negative / false positive splits (mean ± standard error)", entry_splits,
                    "False negatives: the model tree's splits a tree lacks; false positives: the splits it has that "
                    "the model tree lacks. A fully resolved tree has as many of each; a tree with unresolved nodes "
                    "has fewer false positives.")
        write_table(file, study, rows, "Mean symmetric difference from the model tree (± standard error)",
                    entry_distance,
                    f"Normalised by 2(n - 3) in results.csv. * marks a method whose distances differ from "
                    f"{BASELINE}'s by the paired sign test (p < 0.05 after {holm}).")
        write_table(file, study, rows, f"Symmetric difference minus {BASELINE}'s (mean over data sets, 95 % t interval)",
                    entry_distance_difference,
                    f"Negative: closer to the model tree than {BASELINE}. p: the paired sign test after {holm}.",
                    only=has("sign"))
        write_table(file, study, rows, "Quartet distance from the model tree (% of quartets, mean ± standard error)",
                    entry_quartet_distance,
                    f"The quartets of taxa a tree resolves otherwise than the model tree (or leaves unresolved); "
                    f"above {quartets.SAMPLE} quartets a fixed sample of {quartets.SAMPLE} of them.")
        write_table(file, study, rows, "Tessaly's quartet errors (mean per data set ± standard error)", entry_quartets,
                    "Quartets whose chosen topology is not the model tree's, and how many of them were ties.",
                    only=has("quartet errors"))
        write_table(file, study, rows, "dnadist's saturated pairs", entry_saturated,
                    "Pairs of taxa dnadist gave distance -1 (too far apart for its model); neighbor was given "
                    f"them at the data set's largest finite distance + {methods.SATURATION_MARGIN:g}. † marks the "
                    "cells with such data sets.",
                    only=has("saturated"))
        if study.grid:
            write_zones(file, study, rows)
        write_table(file, study, rows, "Time per data set (seconds wall / CPU)", entry_time,
                    "Of the method's programs, from each job's own run (tessaly's includes its consense and treedist).")


def write_overall(file, study, rows):
    """Each method over every cell of the design: its mean recovery, false
    negatives and quartet distance, and the cells where it recovers the
    model tree significantly more or less often than the baseline."""
    if len(study.cells) < 2:
        return
    file.write(
        "## Over all cells\n\n"
        f"Means over the {len(study.cells)} cells; better / worse: the cells where the method's recovery "
        f"differs from {BASELINE}'s by McNemar's test (p < 0.05 after Holm's correction).\n\n"
        "| method | model given | recovered (%) | false negatives | quartet distance (%) | better / worse |\n"
        "|---|---|---|---|---|---|\n"
    )
    for method in grouped(study):
        mine = [row for row in rows if row["method"] == method]
        mean = lambda values: sum(values) / len(values)
        compared = [row for row in mine if "mcnemar holm" in row and row["mcnemar holm"] < LEVEL]
        better = sum(1 for row in compared if row["recovery difference"][0] > 0)
        quartet = [row["quartet distance"][0] for row in mine if row["quartet distance"][0] is not None]
        file.write(
            f"| {method} | {information(study, method)} | {percent(mean([row['found'].proportion for row in mine]))} | "
            f"{mean([row['false negatives'][0] for row in mine]):.2f} | "
            f"{'—' if not quartet else percent(mean(quartet))} | "
            f"{'—' if method == BASELINE else f'{better} / {len(compared) - better}'} |\n"
        )
    file.write("\n")


# --- the grid ---------------------------------------------------------------


def grid_panels(study, rows):
    """The grid's cells by panel (zone, taxa, length): per panel the rows
    of each grid point."""
    panels = {}
    for row in rows:
        tree, length, _ = row["cell"]
        point = study.grid[tree]
        panels.setdefault((point["zone"], point["taxa"], length), []).append((point, row))
    return panels


def write_zones(file, study, rows):
    """Per zone, taxa and length, each method's recovery averaged over the
    grid, and over its corner of long branches and a short inner branch
    (the grid's two longest long branches and two shortest inner ones),
    where the zone's bias shows."""
    longs = sorted({point["long"] for point in study.grid.values()})
    inners = sorted({point["inner"] for point in study.grid.values()})
    corner = lambda point: point["long"] in longs[-2:] and point["inner"] in inners[:2]
    methods_in_order = grouped(study)
    file.write(
        "## Recovery in the Felsenstein and Farris zones (% of data sets)\n\n"
        f"Mean over the grid's points, and in brackets over its corner: long branches {longs[-2:]}, "
        f"inner branch {inners[:2]}. The heat maps (heatmaps/METHOD.png) show every point.\n\n"
        "| zone | taxa | length | " + " | ".join(methods_in_order) + " |\n"
        + "|" + "|".join("---" for _ in range(3 + len(methods_in_order))) + "|\n"
    )
    for (zone, taxa, length), entries in grid_panels(study, rows).items():
        figures = []
        for method in methods_in_order:
            every = [row["found"].proportion for point, row in entries if row["method"] == method]
            inside = [row["found"].proportion for point, row in entries if row["method"] == method and corner(point)]
            figures.append(f"{percent(sum(every) / len(every))} [{percent(sum(inside) / len(inside))}]")
        file.write(f"| {zone} | {taxa} | {length} | " + " | ".join(figures) + " |\n")
    file.write("\n")


def write_heatmap_data(study, rows, path):
    """Lines "method panel x-place y-place long inner recovered title" for
    heatmap.gp: per method and panel (zone, taxa, length) the recovery at
    every grid point, the long branch on x and the inner one on y, both as
    categories."""
    longs = sorted({point["long"] for point in study.grid.values()})
    inners = sorted({point["inner"] for point in study.grid.values()})
    with open(path, "w") as file:
        file.write("# method panel x y long inner percent title\n")
        for at, ((zone, taxa, length), entries) in enumerate(grid_panels(study, rows).items()):
            title = f"{zone.capitalize()} zone, {taxa} taxa, {length} sites"
            for point, row in entries:
                file.write(f"{row['method']} {at + 1} {longs.index(point['long']) + 1} "
                           f"{inners.index(point['inner']) + 1} {point['long']:g} {point['inner']:g} "
                           f"{percent(row['found'].proportion)} \"{title}\"\n")


# --- the plot ---------------------------------------------------------------
#
# Every method keeps its colour, marker and family in every design; a
# method of a design of one's own that is not here takes its program's
# family and a grey line with a marker of its own.
FAMILIES = {
    "tessaly": "Tessaly's scorers",
    "nj": "distances and parsimony",
    "parsimony": "distances and parsimony",
    "fasttree": "maximum likelihood",
    "iqtree": "maximum likelihood",
    "tree-puzzle": "TREE-PUZZLE",
}
# gnuplot point types: 7 filled circle, 5 filled square, 9 filled triangle,
# 13 filled diamond, 11 filled down triangle, 6 open circle, 4 open square,
# 8 open triangle, 12 open diamond.
STYLES = {
    "tessaly": ("#000000", 7),
    "tessaly-fpc": ("#0072B2", 5),
    "tessaly-ml": ("#D55E00", 9),
    "tessaly-mlw": ("#009E73", 13),
    "tessaly-fpc-k2p": ("#0072B2", 4),
    "tessaly-ml-k2p": ("#D55E00", 8),
    "tessaly-mlw-k2p": ("#009E73", 12),
    "nj": ("#E69F00", 5),
    "nj-jc": ("#E69F00", 4),
    "nj-k2p": ("#56B4E9", 9),
    "parsimony": ("#CC79A7", 13),
    "ml": ("#009E73", 5),
    "ml-jc": ("#009E73", 4),
    "iqtree": ("#0072B2", 9),
    "iqtree-jc": ("#0072B2", 8),
    "tree-puzzle": ("#D55E00", 5),
    "tree-puzzle-own": ("#CC79A7", 11),
    "tree-puzzle-jc": ("#D55E00", 4),
    "tree-puzzle-own-jc": ("#CC79A7", 10),
}
OTHER_MARKERS = [1, 2, 3, 10, 14, 15]


def style(study, method):
    """A method's colour, marker and family."""
    family = FAMILIES[study.analysis[method]["program"]]
    if method in STYLES:
        return (*STYLES[method], family)
    return "#777777", OTHER_MARKERS[zlib.crc32(method.encode()) % len(OTHER_MARKERS)], family


def write_plot_data(study, rows, data, panels, series):
    """Lines "panel series x-place x-label recovered low high normalised"
    for gnuplot, per panel its title and whether any data set was
    recovered, and per series its colour, marker and label. A panel is a
    model tree (at a depth, or with several depths at a length) and a
    family of methods; the baseline joins every family's panels as their
    reference. The x axis is categorical: the depths, or the lengths, at
    equal steps."""
    depths = {diameter for _, _, diameter in study.cells}
    by_depth = len(depths) > 1 and None not in depths
    xs = sorted({float(diameter if by_depth else length) for _, length, diameter in study.cells})
    families = []
    for method in study.methods:
        if style(study, method)[2] not in families:
            families.append(style(study, method)[2])
    trees = list(dict.fromkeys(tree for tree, _, _ in study.cells))
    places = sorted({(length if by_depth else diameter) or "" for _, length, diameter in study.cells},
                    key=lambda value: float(value or 0))
    titles = {}
    entries = []
    for row in rows:
        tree, length, diameter = row["cell"]
        for family in families:
            if style(study, row["method"])[2] != family and not (row["method"] == BASELINE and len(families) > 1):
                continue
            key = (trees.index(tree), places.index((length if by_depth else diameter) or ""), families.index(family))
            where = f", {length} sites" if by_depth else f", largest distance {diameter}" if diameter else ""
            titles[key] = f"{study.titles[tree]}{where} - {family}"
            x = float(diameter if by_depth else length)
            entries.append((key, study.methods.index(row["method"]), row["method"], xs.index(x) + 1, x, row["found"]))
    order = sorted(titles)
    points = sorted((order.index(key) + 1, *rest) for key, *rest in entries)
    titles = {key: titles[key] for key in order}
    recovered = {panel for panel, _, _, _, _, found in points if found.zeros}
    with open(data, "w") as file:
        file.write("# panel series place x percent low high normalised\n")
        for panel, _, name, place, x, found in points:
            file.write(f"{panel} {name} {place} {x:g} {percent(found.proportion)} {percent(found.low)} "
                       f"{percent(found.high)} {found.normalised:.4f}\n")
    with open(panels, "w") as file:
        file.write("".join(f"{title}\t{1 if at + 1 in recovered else 0}\n" for at, title in enumerate(titles.values())))
    with open(series, "w") as file:
        file.write("".join(
            f"{method}\t{style(study, method)[0]}\t{style(study, method)[1]}\t{study.analysis[method]['label']}\n"
            for method in study.methods
        ))
