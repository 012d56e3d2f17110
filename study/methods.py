"""The study's programs: tessaly-simulate, tessaly and its peers (PHYLIP
dnadist + neighbor, PHYLIP dnapars, FastTree), and tessaly's evaluation
(PHYLIP treedist) to score every method's trees against the model tree in
the same way.

Every program runs without a shell, with its arguments as a list and its
menu answers on standard input, in the folder of its method, so that no
file name can change what a command does."""

import json
import os
import re
import shutil
import subprocess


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
    output too, unless `stdout` names a file for it)."""
    with open(log, "a") as messages:
        out = open(stdout, "w") if stdout else messages
        try:
            status = subprocess.run(
                [str(argument) for argument in arguments],
                cwd=cwd,
                input=answers,
                stdout=out,
                stderr=messages,
                text=True,
            ).returncode
        except OSError as error:
            raise MethodError(f"cannot run {arguments[0]}: {error.strerror}") from None
        finally:
            if stdout:
                out.close()
    if status != 0:
        raise MethodError(f"{os.path.basename(str(arguments[0]))} ended with status {status}; see {log}")


def phylip_program(phylip, name):
    """A PHYLIP program: <folder>/bin/NAME (Debian) or <folder>/exe/NAME
    (a source build), as tessaly-setup accepts them."""
    for sub in ("bin", "exe"):
        path = os.path.join(phylip, sub, name)
        if os.access(path, os.X_OK):
            return path
    raise MethodError(f"PHYLIP {name} is neither in {phylip}/bin nor in {phylip}/exe")


def installed_program(name):
    path = shutil.which(name)
    if not path:
        raise MethodError(f"{name} is not installed (Debian package fasttree)")
    return path


# --- data sets --------------------------------------------------------------


def read_data_file(path):
    """The data sets of a tessaly data file, as written by tessaly-simulate:
    a line "TAXA SITES", then a line "NAME SEQUENCE" per taxon."""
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
        datasets.append(([row[0] for row in rows], ["".join(row[1:]) for row in rows]))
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


def expect_setting(log, setting):
    """PHYLIP takes its settings from answers to a menu; a menu that changed
    would take them silently otherwise."""
    with open(log) as file:
        menus = file.read()
    if setting not in menus:
        raise MethodError(f"the menu did not take the setting {setting!r}; see {log}")


def fresh_folder(folder):
    """PHYLIP asks before it replaces a file, which would put the answers out
    of step, so a method starts in an empty folder."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)


def phylip_seed(seed):
    """PHYLIP's random number seeds must be odd."""
    return 2 * (seed % 1000000000) + 1


# --- the peer methods -------------------------------------------------------

# dnadist's distances in the order its D answer steps through them, each
# with the name its menu shows.
DNADIST_DISTANCES = {"F84": "F84", "Kimura": "Kimura 2-parameter", "Jukes-Cantor": "Jukes-Cantor", "LogDet": "LogDet"}
FASTTREE_MODELS = {"JC": [], "GTR": ["-gtr"]}


def neighbour_joining(folder, datasets, log, settings, seed):
    """dnadist with the distance of the settings, then neighbor; neighbor
    takes the data sets in a random order of taxa, from the seed."""
    distance = settings["dnadist"]
    if distance not in DNADIST_DISTANCES:
        raise MethodError(f"dnadist distance {distance!r}: use one of {', '.join(DNADIST_DISTANCES)}")
    answers = "D\n" * list(DNADIST_DISTANCES).index(distance)
    if settings.get("tstv") is not None and distance in ("F84", "Kimura"):
        answers += f"T\n{settings['tstv']}\n"
    answers += f"M\nD\n{len(datasets)}\nY\n"
    run_program([phylip_program(settings["phylip"], "dnadist")], log, cwd=folder, answers=answers)
    expect_setting(log, f"Distance (F84, Kimura, Jukes-Cantor, LogDet)?  {DNADIST_DISTANCES[distance]}")
    # neighbor reads its distances from "infile".
    os.replace(os.path.join(folder, "infile"), os.path.join(folder, "sequences.phy"))
    os.replace(os.path.join(folder, "outfile"), os.path.join(folder, "infile"))
    run_program(
        [phylip_program(settings["phylip"], "neighbor")],
        log,
        cwd=folder,
        answers=f"M\n{len(datasets)}\n{phylip_seed(seed)}\nY\n",
    )
    expect_setting(log, "Neighbor-joining or UPGMA tree?  Neighbor-joining")
    return os.path.join(folder, "outtree")


def parsimony(folder, datasets, log, settings, seed):
    """dnapars, keeping one most parsimonious tree per data set (V 1): with
    several data sets it adds the taxa in a random order, from the seed."""
    answers = f"M\nD\n{len(datasets)}\n{phylip_seed(seed)}\n1\nV\n1\nY\n"
    run_program([phylip_program(settings["phylip"], "dnapars")], log, cwd=folder, answers=answers)
    expect_setting(log, "Number of trees to save?  1\n")
    return os.path.join(folder, "outtree")


def maximum_likelihood(folder, datasets, log, settings, seed):
    """FastTree, nucleotides, one rate for all sites (-nocat), JC or GTR."""
    model = settings["fasttree"]
    if model not in FASTTREE_MODELS:
        raise MethodError(f"FastTree model {model!r}: use JC or GTR")
    trees = os.path.join(folder, "outtree")
    run_program(
        [installed_program("fasttree"), "-nt", "-nocat", "-nosupport",
         *FASTTREE_MODELS[model], "-seed", seed, "-n", len(datasets), "infile"],
        log,
        cwd=folder,
        stdout=trees,
    )
    return trees


PEERS = {"nj": neighbour_joining, "parsimony": parsimony, "ml": maximum_likelihood}


def run_peer(method, folder, data, log, settings, seed):
    """Runs a peer method on every data set of the data file `data`; returns
    its trees, one per data set, with the taxa's own names."""
    fresh_folder(folder)
    datasets = read_data_file(data)
    write_phylip_file(datasets, os.path.join(folder, "infile"))
    tree_file = PEERS[method](folder, datasets, log, settings, seed)
    if not os.path.isfile(tree_file):
        raise MethodError(f"{method} wrote no trees; see {log}")
    with open(tree_file) as file:
        trees = split_trees(file.read(), len(datasets), f"{method}'s {tree_file}")
    return [rename_tree(tree, names) for tree, (names, _) in zip(trees, datasets)]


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
