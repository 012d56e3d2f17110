"""The study's programs: tessaly-simulate, tessaly and its peers (PHYLIP
dnadist + neighbor, PHYLIP dnapars, FastTree, TREE-PUZZLE, IQ-TREE), and
tessaly's evaluation (PHYLIP treedist) to score every method's trees
against the model tree in the same way.

Every program runs without a shell, with its arguments as a list and its
menu answers on standard input, in the folder of its method, so that no
file name can change what a command does."""

import json
import os
import re
import shutil
import subprocess
import time


class MethodError(Exception):
    """A program failed or gave other output than asked for; the message is
    one line that names the program and its log."""


def fresh_log(path):
    """Empties a job's log, for the programs it runs to append to, and
    returns its absolute path, which holds in any working folder."""
    path = os.path.abspath(path)
    open(path, "w").close()
    return path


def run_program(arguments, log, cwd=None, answers=None, stdout=None):
    """Runs a program, its messages appended to `log` (and its standard
    output too, unless `stdout` names a file for it). Returns the wall and
    CPU seconds it took, the CPU time with that of the children it waited
    for, taken from the program's own exit (jobs may run side by side in
    one process)."""
    with open(log, "a") as messages:
        out = open(stdout, "w") if stdout else messages
        try:
            started = time.monotonic()
            child = subprocess.Popen(
                [str(argument) for argument in arguments],
                cwd=cwd,
                stdin=subprocess.PIPE if answers is not None else subprocess.DEVNULL,
                stdout=out,
                stderr=messages,
                text=True,
            )
        except OSError as error:
            raise MethodError(f"cannot run {arguments[0]}: {error.strerror}") from None
        finally:
            if stdout:
                out.close()
        if answers is not None:
            try:
                child.stdin.write(answers)
            except BrokenPipeError:
                pass  # the program ended before reading every answer; its status says why
            child.stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - started
        child.returncode = status = os.waitstatus_to_exitcode(status)
    if status != 0:
        raise MethodError(f"{os.path.basename(str(arguments[0]))} ended with status {status}; see {log}")
    return wall, usage.ru_utime + usage.ru_stime


class Job:
    """One method's run on a data file: the folder its programs run in, its
    log, and the time its programs took."""

    def __init__(self, folder, log):
        self.folder = folder
        self.log = log
        self.wall = 0.0
        self.cpu = 0.0
        self.started = time.time()  # the clock's time, for the span of the whole study

    def run(self, arguments, answers=None, stdout=None, cwd=None):
        wall, cpu = run_program(arguments, self.log, cwd=cwd or self.folder, answers=answers, stdout=stdout)
        self.wall += wall
        self.cpu += cpu

    def path(self, name):
        return os.path.join(self.folder, name)

    def log_since(self, offset):
        """What the programs wrote to the log since it was `offset` bytes long."""
        with open(self.log) as file:
            file.seek(offset)
            return file.read()

    def log_size(self):
        return os.path.getsize(self.log)


def phylip_program(phylip, name):
    """A PHYLIP program: <folder>/bin/NAME (Debian) or <folder>/exe/NAME
    (a source build), as tessaly-setup accepts them."""
    for sub in ("bin", "exe"):
        path = os.path.join(phylip, sub, name)
        if os.access(path, os.X_OK):
            return path
    raise MethodError(f"PHYLIP {name} is neither in {phylip}/bin nor in {phylip}/exe")


def installed_program(name, package):
    path = shutil.which(name)
    if not path:
        raise MethodError(f"{name} is not installed (Debian package {package})")
    return path


# --- data sets --------------------------------------------------------------


def read_data_file(path):
    """The data sets of a tessaly data file, as written by tessaly-simulate:
    a line "TAXA SITES", then a line "NAME SEQUENCE" per taxon. A sequence
    of other than SITES characters is refused: a file whose sequences run
    over several lines (PHYLIP's wrapped layouts) would otherwise be read
    as more taxa than it has."""
    datasets = []
    with open(path) as file:
        lines = [line.split() for line in file if line.strip()]
    at = 0
    while at < len(lines):
        header = lines[at]
        if len(header) != 2 or not all(word.isdigit() for word in header):
            raise MethodError(f"{path}: line {at + 1} is no data set header")
        taxa = int(header[0])
        rows = lines[at + 1 : at + 1 + taxa]
        if len(rows) < taxa or any(len(row) < 2 for row in rows):
            raise MethodError(f"{path}: the data set at line {at + 1} is cut short")
        names, sequences = [row[0] for row in rows], ["".join(row[1:]) for row in rows]
        for name, sequence in zip(names, sequences):
            if len(sequence) != int(header[1]):
                raise MethodError(
                    f"{path}: data set {len(datasets) + 1}: taxon {name} has {len(sequence)} sites where its data set has "
                    f"{header[1]}; the peers read one line NAME SEQUENCE per taxon"
                )
        datasets.append((names, sequences))
        at += 1 + taxa
    if not datasets:
        raise MethodError(f"{path}: no data set")
    return datasets


def phylip_names(count):
    """PHYLIP reads a name as the first ten characters of its line, so the
    peers see the taxa as T1, T2, ... and their trees are renamed after."""
    return [f"T{index + 1}" for index in range(count)]


def write_phylip_file(datasets, path):
    with open(path, "w") as file:
        for names, sequences in datasets:
            file.write(f"{len(names)} {len(sequences[0])}\n")
            for code, sequence in zip(phylip_names(len(names)), sequences):
                file.write(f"{code:<10}{sequence}\n")


TREE_NAME = re.compile(r"(?<=[(,])(\s*)([^\s(),:;\[\]]+)")


def rename_tree(tree, names):
    """The tree with the codes of phylip_names replaced by the taxa's names."""
    codes = dict(zip(phylip_names(len(names)), names))

    def rename(found):
        code = found.group(2)
        if code not in codes:
            raise MethodError(f"a tree holds the taxon {code}, which its data set has not")
        return found.group(1) + codes[code]

    return TREE_NAME.sub(rename, tree)


def split_trees(text, expected, source):
    """The trees of a tree file, one per data set, each on one line."""
    trees = ["".join(part.split()) + ";" for part in text.split(";") if part.strip()]
    if len(trees) != expected:
        raise MethodError(f"{source} holds {len(trees)} trees for {expected} data sets")
    return trees


def expect_settings(text, settings, log):
    """A program takes its settings from menu answers or options; a menu or
    an option that changed would take them silently otherwise, so what the
    program says it runs with is checked."""
    for setting in settings:
        if setting not in text:
            raise MethodError(f"the program did not take the setting {setting!r}; see {log}")


def fresh_folder(folder):
    """PHYLIP asks before it replaces a file, which would put the answers out
    of step, so a method starts in an empty folder."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)


def multiple_data_sets(count, kind, after=""):
    """A PHYLIP program's M answers for `count` data sets; it refuses M
    with one."""
    return f"M\n{kind}{count}\n{after}" if count > 1 else ""


def phylip_seed(seed):
    """PHYLIP's random number seeds must be odd."""
    return 2 * (seed % 1000000000) + 1


# --- the peer methods -------------------------------------------------------
#
# A method of the settings names its program and the substitution model it
# assumes, in one vocabulary for all of them (JC, K2P, F84, HKY, GTR,
# LogDet; parsimony assumes none); each program takes the models it has.
# `tstv` is the transition/transversion ratio of K2P and F84 where the
# program takes one (null: dnadist's 2.0, TREE-PUZZLE's estimate).

# dnadist's distances in the order its D answer steps through them, each
# with the name its menu shows, and the model each is.
DNADIST_DISTANCES = {"F84": "F84", "K2P": "Kimura 2-parameter", "JC": "Jukes-Cantor", "LogDet": "LogDet"}
DNADIST_ANSWERS = ["F84", "K2P", "JC", "LogDet"]
FASTTREE_MODELS = {"JC": ([], "Jukes-Cantor"), "GTR": (["-gtr"], "Generalized Time-Reversible")}
IQTREE_MODELS = ["JC", "K2P", "HKY", "GTR"]
# TREE-PUZZLE: how many "m" answers from its HKY to the model, and whether
# the ts/tv and the base frequencies are fixed (JC: ts/tv 0.5 and equal
# frequencies; K2P: equal frequencies).
PUZZLE_MODELS = {"JC": (0, 0.5, True), "K2P": (0, None, True), "HKY": (0, None, False), "GTR": (2, None, False)}
PROGRAM_MODELS = {"nj": DNADIST_DISTANCES, "fasttree": FASTTREE_MODELS, "iqtree": IQTREE_MODELS, "tree-puzzle": PUZZLE_MODELS}
PUZZLE_MODEL_NAMES = ["HKY (Hasegawa et al. 1985)", "TN (Tamura-Nei 1993)", "GTR (e.g. Lanave et al. 1980)"]


def model_of(method, models):
    model = method.get("model")
    if model not in models:
        raise MethodError(f"{method['program']} model {model!r}: use one of {', '.join(models)}")
    return model


def neighbour_joining(job, datasets, method, seed):
    """dnadist with the distance of the model, then neighbor; neighbor takes
    the data sets in a random order of taxa, from the seed. dnadist writes
    -1 for a pair too far apart for its model, which neighbor would take as
    a distance, so such a pair is given the cap of its data set instead
    (capped_distances). Returns the tree file and, per data set, the pairs
    dnadist found saturated."""
    model = model_of(method, DNADIST_DISTANCES)
    answers = "D\n" * DNADIST_ANSWERS.index(model)
    if method.get("tstv") is not None and model in ("F84", "K2P"):
        answers += f"T\n{method['tstv']}\n"
    answers += multiple_data_sets(len(datasets), "D\n") + "Y\n"
    since = job.log_size()
    job.run([phylip_program(method["phylip"], "dnadist")], answers=answers)
    expect_settings(job.log_since(since), [f"Distance (F84, Kimura, Jukes-Cantor, LogDet)?  {DNADIST_DISTANCES[model]}"], job.log)
    matrices = read_distances(job.path("outfile"), len(datasets), job.log)
    saturated = [saturated_count(matrix) for _, matrix in matrices]
    # neighbor reads its distances from "infile".
    os.replace(job.path("infile"), job.path("sequences.phy"))
    os.replace(job.path("outfile"), job.path("dnadist-distances"))
    write_distances([(names, capped_distances(matrix)) for names, matrix in matrices], job.path("infile"))
    since = job.log_size()
    answers = multiple_data_sets(len(datasets), "", f"{phylip_seed(seed)}\n") + "Y\n"
    job.run([phylip_program(method["phylip"], "neighbor")], answers=answers)
    expect_settings(job.log_since(since), ["Neighbor-joining or UPGMA tree?  Neighbor-joining"], job.log)
    return job.path("outtree"), saturated


def read_distances(path, count, log):
    """dnadist's square matrices, per data set its names and rows (PHYLIP
    breaks a row over lines)."""
    with open(path) as file:
        words = file.read().split()
    found = []
    at = 0
    try:
        for _ in range(count):
            taxa = int(words[at])
            at += 1
            names, rows = [], []
            for _ in range(taxa):
                row = [float(word) for word in words[at + 1 : at + 1 + taxa]]
                if len(row) < taxa:
                    raise ValueError
                names.append(words[at])
                rows.append(row)
                at += 1 + taxa
            found.append((names, rows))
    except (ValueError, IndexError):
        raise MethodError(f"dnadist's distances are out of their format; see {log}") from None
    return found


def saturated_count(matrix):
    """The pairs of taxa whose distance dnadist could not compute (written
    as -1.0: too far apart for the model)."""
    return sum(1 for row in matrix for value in row if value < 0) // 2


def saturated_pairs(path, count, log):
    """Per data set, the pairs dnadist found saturated."""
    return [saturated_count(matrix) for _, matrix in read_distances(path, count, log)]


# A saturated pair's distance: one more than the largest distance dnadist
# could compute in its data set (1 where it computed none), so that such a
# pair is the farthest of its data set; dnadist has no cap of its own.
SATURATION_MARGIN = 1.0


def capped_distances(matrix):
    finite = [value for row in matrix for value in row if value >= 0]
    cap = max(finite, default=0.0) + SATURATION_MARGIN
    return [[cap if value < 0 else value for value in row] for row in matrix]


def write_distances(matrices, path):
    """Square matrices as neighbor reads them: the taxa count, then per
    taxon its name in ten characters and its row."""
    with open(path, "w") as file:
        for names, matrix in matrices:
            file.write(f"{len(names)}\n")
            for name, row in zip(names, matrix):
                file.write(f"{name:<10}" + " ".join(f"{value:.6f}" for value in row) + "\n")


def parsimony(job, datasets, method, seed):
    """dnapars, keeping one most parsimonious tree per data set (V 1): with
    several data sets it adds the taxa in a random order, from the seed."""
    answers = multiple_data_sets(len(datasets), "D\n", f"{phylip_seed(seed)}\n1\n") + "V\n1\nY\n"
    since = job.log_size()
    job.run([phylip_program(method["phylip"], "dnapars")], answers=answers)
    expect_settings(job.log_since(since), ["Number of trees to save?  1\n"], job.log)
    return job.path("outtree"), None


def fasttree(job, datasets, method, seed):
    """FastTree, nucleotides, one rate for all sites (-nocat), JC or GTR."""
    options, name = FASTTREE_MODELS[model_of(method, FASTTREE_MODELS)]
    trees = job.path("outtree")
    since = job.log_size()
    job.run(
        [installed_program("fasttree", "fasttree"), "-nt", "-nocat", "-nosupport", *options,
         "-seed", seed, "-n", len(datasets), "infile"],
        stdout=trees,
    )
    expect_settings(job.log_since(since), [f"ML Model: {name}, No rate variation across sites"], job.log)
    return trees, None


def tree_puzzle(job, datasets, method, seed):
    """TREE-PUZZLE on each data set: quartet puzzling with maximum
    likelihood quartet weights, as many puzzling steps as tessaly's
    orderings; the model's ts/tv and base frequencies fixed where the model
    fixes them, estimated otherwise. With `consensus: consense` its
    puzzling-step trees (listed as unique topologies with their counts) go
    through PHYLIP consense as tessaly's orderings' trees do; with
    `consensus: own` its own majority-rule consensus is kept."""
    steps, tstv, equal = PUZZLE_MODELS[model_of(method, PUZZLE_MODELS)]
    if tstv is None and method["model"] == "K2P":
        tstv = method.get("tstv")
    through_consense = puzzle_consensus(method) == "consense"
    answers = "m\n" * steps + (f"t\n{tstv}\n" if tstv is not None else "")
    answers += ("f\n25\n25\n25\n" if equal else "") + ("j\n" if through_consense else "")
    answers += f"n\n{method['steps']}\ny\n"
    expected = [
        # A file "intree" in the folder would make it evaluate that tree.
        "Type of analysis?  Tree reconstruction",
        "Tree search procedure?  Quartet puzzling",
        f"Number of puzzling steps?  {method['steps']}",
        f"Model of substitution?  {PUZZLE_MODEL_NAMES[steps]}",
        "Model of rate heterogeneity?  Uniform rate",
        *([f"Transition/transversion parameter?  {float(tstv):.2f}"] if tstv is not None else []),
        *(["Nucleotide frequencies?  Use specified values"] if equal else []),
        *(["List puzzling step trees?  Unique topologies\n"] if through_consense else []),
    ]
    program = installed_program("tree-puzzle", "tree-puzzle")
    trees = job.path("outtree")
    with open(trees, "w") as out:
        for index, (names, sequences) in enumerate(datasets):
            write_phylip_file([(names, sequences)], job.path("data"))
            since = job.log_size()
            job.run([program, f"-randseed={seed + index}", "data"], answers=answers)
            expect_settings(job.log_since(since), expected, job.log)
            if through_consense:
                with open(job.path("data.ptorder")) as file:
                    steps_trees = step_trees(file.read(), method["steps"], job.log)
                tree = consensus(job, steps_trees, method["phylip"])
            else:
                with open(job.path("data.tree")) as file:
                    tree = file.read()
            # A tree opens with a comment of its likelihood.
            out.write(re.sub(r"\[[^\]]*\]", "", tree).strip() + "\n")
            for name in os.listdir(job.folder):
                if name.startswith("data"):
                    os.remove(job.path(name))
    return trees, None


PUZZLE_CONSENSUS = ("consense", "own")


def puzzle_consensus(method):
    rule = method.get("consensus", "consense")
    if rule not in PUZZLE_CONSENSUS:
        raise MethodError(f"tree-puzzle consensus {rule!r}: use one of {', '.join(PUZZLE_CONSENSUS)}")
    return rule


# A line of TREE-PUZZLE's list of unique puzzling-step topologies:
# "[ rank. count percent ... ]tree;".
STEP_TOPOLOGY = re.compile(r"^\[\s*\d+\.\s+(\d+)\s[^\]]*\]\s*(\S.*;)\s*$")


def step_trees(text, steps, log):
    """Every puzzling step's tree, each unique topology as often as it came."""
    trees = []
    for line in text.splitlines():
        if line.strip():
            found = STEP_TOPOLOGY.match(line)
            if not found:
                raise MethodError(f"TREE-PUZZLE's list of step trees has the line {line!r}; see {log}")
            trees += [found.group(2)] * int(found.group(1))
    if len(trees) != steps:
        raise MethodError(f"TREE-PUZZLE listed {len(trees)} step trees for {steps} puzzling steps; see {log}")
    return trees


def consensus(job, trees, phylip):
    """PHYLIP consense with its defaults, as tessaly runs it: the extended
    majority rule, the trees unrooted, in a folder of its own (consense asks
    before it replaces a file)."""
    folder = job.path("consense")
    fresh_folder(folder)
    with open(os.path.join(folder, "intree"), "w") as file:
        file.write("\n".join(trees) + "\n")
    since = job.log_size()
    job.run([phylip_program(phylip, "consense")], answers="Y\n", cwd=folder)
    expect_settings(job.log_since(since), ["Consensus type (MRe, strict, MR, Ml):  Majority rule (extended)"], job.log)
    with open(os.path.join(folder, "outtree")) as file:
        return file.read()


def iqtree(job, datasets, method, seed):
    """IQ-TREE 2 on each data set, the model's parameters estimated, one
    thread."""
    model = model_of(method, IQTREE_MODELS)
    program = installed_program("iqtree2", "iqtree")
    trees = job.path("outtree")
    with open(trees, "w") as out:
        for index, (names, sequences) in enumerate(datasets):
            write_phylip_file([(names, sequences)], job.path("data.phy"))
            job.run([program, "-s", "data.phy", "-m", model, "-T", 1, "-seed", seed + index,
                     "--prefix", "data", "-quiet", "-redo"])
            with open(job.path("data.iqtree")) as file:
                report = file.read()
            expect_settings(report, [f"Model of substitution: {model}\n"], job.path("data.iqtree"))
            if index == 0:
                # Its version, for the study's report.
                with open(job.log, "a") as file:
                    file.write(report.split("\n", 1)[0] + "\n")
            with open(job.path("data.treefile")) as file:
                out.write(file.read().strip() + "\n")
            for name in os.listdir(job.folder):
                if name.startswith("data"):
                    os.remove(job.path(name))
    return trees, None


PEERS = {
    "nj": neighbour_joining,
    "parsimony": parsimony,
    "fasttree": fasttree,
    "tree-puzzle": tree_puzzle,
    "iqtree": iqtree,
}


# Tessaly's quartet scorers, each with the models it takes, and the
# options that choose them; the invariants with JC are tessaly's default,
# which takes no option, so that its runs stay those of a tessaly without
# scorers.
TESSALY_SCORERS = {"invariants": ["JC"], "four-point": ["JC", "K2P"], "ml": ["JC", "K2P"]}
TESSALY_SCORER_NAMES = {
    "invariants": "Jukes-Cantor invariants",
    "four-point": "four-point condition on {model} distances",
    "ml": "quartet maximum likelihood ({model})",
}


def tessaly_options(method):
    """tessaly's options of a method: its scorer, model and weights."""
    scorer = method.get("scorer") or "invariants"
    if scorer not in TESSALY_SCORERS:
        raise MethodError(f"tessaly scorer {scorer!r}: use one of {', '.join(TESSALY_SCORERS)}")
    model = method.get("model")
    if model not in TESSALY_SCORERS[scorer]:
        raise MethodError(f"tessaly scorer {scorer} takes the models {', '.join(TESSALY_SCORERS[scorer])}, not {model!r}")
    if method.get("weights") and scorer != "ml":
        raise MethodError(f"tessaly scorer {scorer}: weights come with the scorer ml only")
    if scorer == "invariants":
        return []
    return ["--scorer", scorer, "--model", model.lower(), *(["--weights"] if method.get("weights") else [])]


LABELS = {
    "tessaly": "Tessaly",
    "nj": "neighbour joining",
    "parsimony": "parsimony (dnapars)",
    "fasttree": "FastTree",
    "tree-puzzle": "TREE-PUZZLE",
    "iqtree": "IQ-TREE",
}
TESSALY_LABELS = {"invariants": "invariants", "four-point": "four-point", "ml": "ML"}


def label(method):
    """A method's name in the plot's legend."""
    model = method.get("model")
    program = method["program"]
    if program == "parsimony":
        return LABELS[program]
    if program == "tessaly":
        scorer = method.get("scorer") or "invariants"
        return f"Tessaly {TESSALY_LABELS[scorer]}{' weighted' if method.get('weights') else ''} ({model})"
    if program == "tree-puzzle":
        return f"TREE-PUZZLE ({model}){', own consensus' if puzzle_consensus(method) == 'own' else ''}"
    return f"{LABELS[program]} ({model})"


# The consensus rules, as results.md names them.
CONSENSE_RULE = "PHYLIP `consense` extended majority rule (fully resolved)"
PUZZLE_OWN_RULE = "TREE-PUZZLE's own 50 % majority-rule consensus (unresolved below 50 %)"


def describe(method):
    """A method's settings as the report prints them."""
    program, model = method["program"], method.get("model")
    if program in PROGRAM_MODELS:
        model_of(method, PROGRAM_MODELS[program])
    tstv = method.get("tstv")
    if program == "tessaly":
        options = tessaly_options(method)
        scorer = TESSALY_SCORER_NAMES[method.get("scorer") or "invariants"].format(model=model)
        return (f"tessaly{''.join(' ' + option for option in options)}: {scorer}"
                + (", posterior weights in the puzzling penalties" if method.get("weights") else "")
                + f", {method['steps']} random orderings, {CONSENSE_RULE}")
    if program == "nj":
        ratio = f", ts/tv {tstv}" if model in ("F84", "K2P") and tstv is not None else ", ts/tv 2.0" if model in ("F84", "K2P") else ""
        return (f"PHYLIP dnadist {DNADIST_DISTANCES[model]} distances{ratio}, saturated pairs capped at the data "
                f"set's largest distance + {SATURATION_MARGIN:g}, then neighbor")
    if program == "parsimony":
        return "PHYLIP dnapars, one most parsimonious tree"
    if program == "fasttree":
        return f"FastTree -nt -nocat {' '.join(FASTTREE_MODELS[model][0])}".rstrip() + f" ({model})"
    if program == "tree-puzzle":
        steps, fixed, equal = PUZZLE_MODELS[model]
        fixed = fixed if fixed is not None else tstv if model == "K2P" else None
        rule = f"its step trees through {CONSENSE_RULE}" if puzzle_consensus(method) == "consense" else PUZZLE_OWN_RULE
        return (f"TREE-PUZZLE {PUZZLE_MODEL_NAMES[steps].split()[0]}"
                + (f", ts/tv {fixed}" if fixed is not None else ", ts/tv estimated")
                + (", equal base frequencies" if equal else ", base frequencies estimated")
                + f", {method['steps']} puzzling steps, {rule}")
    return f"IQ-TREE 2 -m {model} -T 1"


def run_peer(job, data, method, seed):
    """Runs a peer method on the data sets of the data file `data` (the
    first `datasets` of them where the method names a number); returns its
    trees, one per data set, with the taxa's own names, dnadist's saturated
    pairs per data set (None for other programs), and each data set's
    taxa."""
    fresh_folder(job.folder)
    datasets = read_data_file(data)[: method.get("datasets")]
    write_phylip_file(datasets, job.path("infile"))
    tree_file, saturated = PEERS[method["program"]](job, datasets, method, seed)
    if not os.path.isfile(tree_file):
        raise MethodError(f"{method['program']} wrote no trees; see {job.log}")
    with open(tree_file) as file:
        trees = split_trees(file.read(), len(datasets), f"{method['program']}'s {tree_file}")
    renamed = [rename_tree(tree, names) for tree, (names, _) in zip(trees, datasets)]
    return renamed, saturated, [len(names) for names, _ in datasets]


# --- scoring ----------------------------------------------------------------


def symmetric_differences(folder, trees, reference, log, programs):
    """PHYLIP treedist's symmetric difference between each tree and the
    reference tree, from tessaly's own evaluation, so that every method is
    scored by the same treedist step: the trees stand in a folder of their
    own as the consensus trees of an earlier run on a data file without
    data sets, which tessaly then evaluates."""
    scoring = os.path.join(folder, "scoring")
    fresh_folder(scoring)
    with open(os.path.join(scoring, "outtree_trees"), "w") as file:
        file.write("\n".join(trees) + "\n")
    open(os.path.join(scoring, "trees"), "w").close()
    shutil.copyfile(reference, os.path.join(scoring, "reference.tree"))
    run_program([programs["setup"], "--phylip", programs["phylip"]], log, cwd=scoring)
    run_program(
        [programs["tessaly"], "--data", "trees", "--reference", "reference.tree", "--orderings", 1,
         "--seed", 1, "--append", "--quiet"],
        log,
        cwd=scoring,
    )
    with open(os.path.join(scoring, "Summary_trees")) as file:
        distances = json.load(file)["report"]["distances"]
    if len(distances) != len(trees):
        raise MethodError(f"tessaly gave {len(distances)} distances for {len(trees)} trees; see {log}")
    return distances
