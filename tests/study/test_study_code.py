"""The study's own Python: the accuracy measures against worked values, the
peers' tree and treedist handling on small fixtures, the checks of the
settings, and what the Slurm profile hands to sbatch."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import yaml

import measures
import methods
import quartets
import settings
import splits
import tables
import trees

STUDY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "study")
PHYLIP = "/usr/lib/phylip"


def write(path, text):
    with open(path, "w") as file:
        file.write(text)


class WilsonInterval(unittest.TestCase):
    # Newcombe (1998), Statistics in Medicine 17:857, table I, method 3.
    WORKED = [
        (81, 263, 0.2553, 0.3662),
        (15, 148, 0.0624, 0.1605),
        (0, 20, 0.0000, 0.1611),
        (1, 29, 0.0061, 0.1718),
        (5, 10, 0.2366, 0.7634),
        (10, 10, 0.7225, 1.0000),
    ]

    def test_worked_values(self):
        for successes, trials, low, high in self.WORKED:
            with self.subTest(successes=successes, trials=trials):
                found = measures.wilson_interval(successes, trials)
                self.assertAlmostEqual(found[0], low, places=4)
                self.assertAlmostEqual(found[1], high, places=4)

    def test_brackets_the_proportion_within_zero_and_one(self):
        for trials in (1, 2, 7, 100, 1000):
            for successes in range(trials + 1):
                low, high = measures.wilson_interval(successes, trials)
                self.assertTrue(0 <= low <= successes / trials <= high <= 1, (successes, trials))

    def test_refuses_impossible_counts(self):
        for successes, trials in ((0, 0), (3, 2), (-1, 5)):
            with self.assertRaises(ValueError):
                measures.wilson_interval(successes, trials)


class Measure(unittest.TestCase):
    def test_mean_and_standard_error(self):
        for values, mean, error in (([0, 2, 2, 4], 2.0, 0.8164966), ([0, 0, 0, 6], 1.5, 1.5), ([4], 4.0, None)):
            found_mean, found_error = measures.mean_and_standard_error(values)
            self.assertAlmostEqual(found_mean, mean)
            if error is None:
                self.assertIsNone(found_error)
            else:
                self.assertAlmostEqual(found_error, error, places=6)

    def test_a_cell(self):
        found = measures.measure([0, 0, 18, 3, 2], taxa=12)
        self.assertEqual((found.datasets, found.zeros), (5, 2))
        self.assertAlmostEqual(found.proportion, 0.4)
        self.assertAlmostEqual(found.mean, 4.6)
        # The largest distance of 12 taxa is 2 (12 - 3) = 18.
        self.assertAlmostEqual(found.normalised, 4.6 / 18)
        self.assertEqual(len(found.counts), 19)
        self.assertEqual([found.counts[d] for d in (0, 2, 3, 18)], [2, 1, 1, 1])
        self.assertEqual(sum(found.counts), 5)

    def test_refuses_distances_no_tree_pair_has(self):
        for distances, taxa in (([20], 12), ([-2], 12), ([1.5], 12), ([], 12), ([0], 3)):
            with self.subTest(distances=distances, taxa=taxa), self.assertRaises(ValueError):
                measures.measure(distances, taxa)


class PeerTrees(unittest.TestCase):
    def test_phylip_names_are_renamed_back_per_data_set(self):
        # PHYLIP breaks long trees over lines, after a comma.
        text = "((T3:0.1,T1:0.2):0.05,\n T2:0.3,T4:1e-05);\n(T4,(T1,T2),T3);\n"
        trees = methods.split_trees(text, 2, "outtree")
        self.assertEqual(
            methods.rename_tree(trees[0], ["a", "bb", "c.1", "d_x"]),
            "((c.1:0.1,a:0.2):0.05,bb:0.3,d_x:1e-05);",
        )
        self.assertEqual(methods.rename_tree(trees[1], ["w", "x", "y", "z"]), "(z,(w,x),y);")
        with self.assertRaises(methods.MethodError):
            methods.rename_tree("(T1,T2,T5);", ["a", "b", "c", "d"])
        with self.assertRaises(methods.MethodError):
            methods.split_trees(text, 3, "outtree")

    def test_the_data_file_becomes_a_phylip_file_of_ten_character_names(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            with open(data, "w") as file:
                file.write("4 3\nlong_name_of_a_taxon ACG\nb AC-\nc AAA\nd NNN\n\n4 3\nd ACG\nc ACG\nb ACG\nlong_name_of_a_taxon TTT\n")
            datasets = methods.read_data_file(data)
            self.assertEqual([names for names, _ in datasets][1], ["d", "c", "b", "long_name_of_a_taxon"])
            phylip = os.path.join(folder, "infile")
            methods.write_phylip_file(datasets, phylip)
            with open(phylip) as file:
                lines = file.read().splitlines()
            self.assertEqual(lines[:3], ["4 3", "T1        ACG", "T2        AC-"])
            self.assertEqual(lines[5:7], ["4 3", "T1        ACG"])
            with open(data, "w") as file:
                file.write("4 3\na ACG\nb ACG\n")
            with self.assertRaises(methods.MethodError):
                methods.read_data_file(data)
            # PHYLIP sequential wrapped over lines (seqboot's): its second
            # lines must not be read as taxa.
            write(data, "2 14\nalpha     ACGTACGTAC\nGT AC\nbeta      ACGTACGTAC\nGT AA\n")
            with self.assertRaisesRegex(methods.MethodError, "data set 1: taxon alpha has 10 sites where its data set has 14"):
                methods.read_data_file(data)


class EffectSizes(unittest.TestCase):
    def test_paired_recovery_difference_by_hand(self):
        # Both 36, first only 12, second only 2, neither 0 (n = 50): p1 = 0.96,
        # p2 = 0.76; Wilson 48/50 = [0.86542, 0.98898], 38/50 = [0.62588,
        # 0.85703]; phi = (0 - 24) / sqrt(48 * 2 * 38 * 12) = -0.11471;
        # below = sqrt(0.09458^2 + 2 * 0.11471 * 0.09458 * 0.09703 + 0.09703^2)
        # = 0.14308, above = sqrt(0.02898^2 + 2 * 0.11471 * 0.02898 * 0.13412
        # + 0.13412^2) = 0.14043.
        difference, low, high = measures.paired_proportion_difference(36, 12, 2, 0)
        self.assertAlmostEqual(difference, 0.2)
        self.assertAlmostEqual(low, 0.2 - 0.14308, places=4)
        self.assertAlmostEqual(high, 0.2 + 0.14043, places=4)
        # No discordant pair: no difference, an interval around 0.
        difference, low, high = measures.paired_proportion_difference(2, 0, 0, 8)
        self.assertEqual(difference, 0.0)
        self.assertTrue(low < 0 < high)

    def test_the_method_minus_the_baseline(self):
        baseline = [True] * 36 + [False] * 12 + [True] * 2
        other = [True] * 36 + [True] * 12 + [False] * 2
        self.assertAlmostEqual(measures.recovery_difference(baseline, other)[0], 0.2)
        self.assertAlmostEqual(measures.recovery_difference(other, baseline)[0], -0.2)

    def test_mean_difference_with_its_t_interval(self):
        # Differences 0, 1, 1, 2, 2, 2, 3, 3, 4, 2: mean 2, sd 1.1547, se
        # 0.36515; t(9, 0.975) = 2.2622, half width 0.82604.
        baseline = [5] * 10
        other = [5 + d for d in (0, 1, 1, 2, 2, 2, 3, 3, 4, 2)]
        mean, low, high = measures.mean_difference(baseline, other)
        self.assertAlmostEqual(mean, 2.0)
        self.assertAlmostEqual(low, 2 - 0.82604, places=3)
        self.assertAlmostEqual(high, 2 + 0.82604, places=3)
        self.assertEqual(measures.mean_difference([1], [3]), (2.0, None, None))

    def test_t_quantiles_against_the_table(self):
        for freedom, quantile in ((1, 12.7062), (3, 3.1824), (4, 2.7764), (9, 2.2622), (29, 2.0452), (99, 1.9842)):
            self.assertAlmostEqual(measures.t_quantile_975(freedom), quantile, delta=1e-3)

    def test_p_values_in_scientific_notation(self):
        self.assertEqual(tables.scientific(1.3e-22), "1.30e-22")
        self.assertEqual(tables.scientific(1.0), "1.00e+00")


def result(distances, taxa=6, **extra):
    return {"datasets": len(distances), "distances": distances, "false positives": [d // 2 for d in distances],
            "false negatives": [d - d // 2 for d in distances], "quartet distances": [0.0] * len(distances),
            "taxa": [taxa] * len(distances), "wall": 1.0, "cpu": 1.0, "started": 0, "ended": 1, "versions": {},
            "machine": "m", **extra}


def small_study(methods_of, cells, correction="cell", lengths_only=False):
    programs = {"tessaly": "tessaly", "tessaly-ml": "tessaly", "nj": "nj", "parsimony": "parsimony",
                "ml": "fasttree", "iqtree": "iqtree", "tree-puzzle": "tree-puzzle"}
    analysis = {m: {"program": programs[m], "model": None if m == "parsimony" else "JC", "label": m, "settings": m}
                for m in methods_of}
    return tables.Study("small", cells, methods_of, analysis, not lengths_only, {c[0]: c[0] for c in cells},
                        "--model JC", 4, 1, {}, {}, correction=correction)


class Table(unittest.TestCase):
    def test_holm_counts_over_the_cell_or_the_design(self):
        cells = [("AA", 100, "0.5"), ("AA", 100, "1.0")]
        runs = {"tessaly": [0, 2, 2, 4], "nj": [0, 0, 0, 0], "ml": [2, 2, 2, 2], "iqtree": [0, 0, 2, 0]}
        for correction, family in (("cell", 3), ("design", 6)):
            study = small_study(list(runs), cells, correction)
            rows = tables.rows(study, lambda method, cell: result(runs[method]))
            compared = [row for row in rows if row["method"] != "tessaly"]
            self.assertEqual({row["family"] for row in compared}, {family})
            p = [row["mcnemar"] for row in compared]
            self.assertEqual([row["mcnemar holm"] for row in compared], measures.holm(p[:3]) * 2 if family == 3
                             else measures.holm(p))

    def test_a_method_with_fewer_data_sets_is_compared_over_those(self):
        study = small_study(["tessaly", "iqtree"], [("AA", 100, None)], lengths_only=True)
        rows = tables.rows(study, lambda method, cell: result([0, 2, 2, 2] if method == "tessaly" else [0, 0]))
        self.assertEqual(rows[1]["paired"], 2)
        self.assertAlmostEqual(rows[1]["recovery difference"][0], 0.5)

    def test_taxa_as_the_methods_read_them(self):
        study = small_study(["tessaly", "nj"], [("AA", 100, None)], lengths_only=True)
        with self.assertRaisesRegex(ValueError, r"data sets of \[6, 7\] taxa"):
            tables.rows(study, lambda method, cell: result([0], taxa=6 if method == "tessaly" else 7))


def design_methods():
    """Every method of the project's settings and of its designs, with
    the program each runs."""
    with open(os.path.join(STUDY, "config.yaml")) as file:
        analysis = dict(yaml.safe_load(file)["analysis"])
    listed = set()
    for name in sorted(os.listdir(os.path.join(STUDY, "designs"))):
        with open(os.path.join(STUDY, "designs", name)) as file:
            design = yaml.safe_load(file)
        listed |= set(design.get("methods") or [])
        for method, given in (design.get("analysis") or {}).items():
            analysis[method] = dict(analysis.get(method, {}), **given)
    return analysis, listed


class Plot(unittest.TestCase):
    def test_every_method_has_a_style_of_its_own(self):
        analysis, listed = design_methods()
        self.assertLessEqual(listed, set(analysis))
        self.assertLessEqual(set(analysis), set(tables.STYLES))
        pairs = list(tables.STYLES.values())
        self.assertEqual(len(pairs), len(set(pairs)), "two methods share a colour and marker")

    def test_at_most_six_lines_a_panel(self):
        analysis, _ = design_methods()
        for name in sorted(os.listdir(os.path.join(STUDY, "designs"))):
            with open(os.path.join(STUDY, "designs", name)) as file:
                methods_of = yaml.safe_load(file).get("methods") or ["tessaly", "nj", "parsimony", "ml", "tree-puzzle",
                                                                     "iqtree"]
            study = tables.Study(name, [("AA", 300, "0.1"), ("AA", 300, "1.0")], methods_of,
                                 {m: dict(analysis[m], label=m) for m in methods_of}, True, {"AA": "AA"}, "", 1, 1, {}, {})
            rows = [{"cell": cell, "method": m, "found": measures.measure([0], 6)} for cell in study.cells
                    for m in methods_of]
            with tempfile.TemporaryDirectory() as folder:
                files = [os.path.join(folder, name) for name in ("accuracy.dat", "panels.txt", "methods.txt")]
                tables.write_plot_data(study, rows, *files)
                with open(files[0]) as file:
                    lines = [line.split() for line in file if not line.startswith("#")]
            per_panel = {}
            for line in lines:
                per_panel.setdefault(line[0], set()).add(line[1])
            with self.subTest(design=name):
                self.assertTrue(all(len(names) <= 6 for names in per_panel.values()), per_panel)
                self.assertEqual(set().union(*per_panel.values()), set(methods_of))

    def test_a_design_of_one_length_plots(self):
        study = small_study(["tessaly", "nj", "parsimony"], [("AA", 200, None), ("CD", 200, None)], lengths_only=True)
        runs = {"tessaly": [0, 2], "nj": [0, 0], "parsimony": [2, 2]}
        rows = tables.rows(study, lambda method, cell: result(runs[method] if cell[0] == "AA" else [2, 4]))
        with tempfile.TemporaryDirectory() as folder:
            files = [os.path.join(folder, name) for name in ("accuracy.dat", "panels.txt", "methods.txt")]
            tables.write_plot_data(study, rows, *files)
            pictures = {kind: os.path.join(folder, f"accuracy.{kind}") for kind in ("svg", "pdf", "png")}
            done = subprocess.run(
                ["gnuplot", "-e", f"data='{files[0]}'; panels='{files[1]}'; methods='{files[2]}'; columns=3; "
                 f"xlabel='sites, categories'; svg='{pictures['svg']}'; pdf='{pictures['pdf']}'; png='{pictures['png']}'",
                 os.path.join(STUDY, "accuracy.gp")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual(done.returncode, 0, done.stdout)
            with open(pictures["svg"]) as file:
                svg = file.read()
            self.assertIn("no method recovered the model tree", svg)  # CD: none at distance 0
            self.assertIn("sites, categories", svg)


class QuartetDistance(unittest.TestCase):
    CASES = [
        ("((a,b),(c,d),(e,f));", "((a,b),(c,d),(e,f));", 0.0),
        # ab|cd against ac|bd: the 9 of 15 quartets with at most one of e, f.
        ("((a,c),(b,d),(e,f));", "((a,b),(c,d),(e,f));", 9 / 15),
        ("(a,b,c,d,e,f);", "((a,b),(c,d),(e,f));", 1.0),
        # Lengths, a support label and a root of two make no difference.
        ("((a:1,b:0.5)99:2,((c,d),(e,f)));", "((a,b),(c,d),(e,f));", 0.0),
    ]

    def test_cases(self):
        for tree, reference, distance in self.CASES:
            with self.subTest(tree=tree):
                self.assertAlmostEqual(quartets.quartet_distance(tree, reference), distance)

    def test_many_taxa_use_a_fixed_sample(self):
        self.assertEqual(quartets.quartets_of(30), quartets.quartets_of(30))
        self.assertEqual(len(quartets.quartets_of(30)), quartets.SAMPLE)
        self.assertEqual(len(quartets.quartets_of(12)), 495)


class MadeTrees(unittest.TestCase):
    def test_grid_trees_put_the_long_branches_where_the_zone_says(self):
        felsenstein = trees.grid_tree("felsenstein", 4, 1.0, 0.01, 0.05, 0.02)
        self.assertEqual(felsenstein, "((A:1,B:0.05):0.01,C:1,D:0.05);\n")
        self.assertEqual(trees.grid_tree("farris", 4, 1.0, 0.01, 0.05, 0.02), "((A:1,B:1):0.01,C:0.05,D:0.05);\n")
        twelve = trees.grid_tree("farris", 12, 0.5, 0.1, 0.05, 0.02)
        # The long sisters A and B, as the side without A1.
        self.assertIn(frozenset(f"{x}{i}" for x in "CD" for i in (1, 2, 3)), splits.inner_splits(twelve)[0])
        self.assertEqual(len(splits.inner_splits(twelve)[1]), 12)

    def test_nonclock_trees_are_drawn_from_their_seed(self):
        tree = trees.nonclock_tree(12, 0.01, 0.5, 7)
        self.assertEqual(tree, trees.nonclock_tree(12, 0.01, 0.5, 7))
        self.assertNotEqual(tree, trees.nonclock_tree(12, 0.01, 0.5, 8))
        found, leaves = splits.inner_splits(tree)
        self.assertEqual((len(found), len(leaves)), (9, 12))
        lengths = [float(length) for length in re.findall(r":([0-9.e-]+)", tree)]
        self.assertTrue(all(0.01 <= length <= 0.5 for length in lengths))


class PeerRuns(unittest.TestCase):
    """The peers' programs on small data sets, in a temporary folder."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.job = methods.Job(self.folder, methods.fresh_log(os.path.join(self.folder, "log")))

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def test_saturated_pairs_are_capped_for_neighbor(self):
        # t4 and t6 share no more than chance with anyone: dnadist gives -1.
        sequences = ["ACGTACGTAC" * 4, "ACGTACGTAA" * 4, "ACGAACGTAC" * 4, "TTACGGCATG" * 4, "ACGTTCGTAC" * 4,
                     "GATCCATGCA" * 4]
        datasets = [([f"t{i + 1}" for i in range(6)], sequences)]
        methods.write_phylip_file(datasets, self.job.path("infile"))
        tree_file, saturated = methods.neighbour_joining(self.job, datasets, {"model": "JC", "phylip": PHYLIP}, 5)
        self.assertGreater(saturated[0], 0)
        original = methods.read_distances(self.job.path("dnadist-distances"), 1, "log")[0][1]
        capped = methods.read_distances(self.job.path("infile"), 1, "log")[0][1]
        largest = max(value for row in original for value in row)
        for row, capped_row in zip(original, capped):
            for value, given in zip(row, capped_row):
                self.assertAlmostEqual(given, largest + 1 if value < 0 else value, places=5)
        with open(tree_file) as file:
            self.assertEqual(len(methods.split_trees(file.read(), 1, "outtree")), 1)

    def test_tree_puzzle_step_trees_through_consense(self):
        names = [f"t{i + 1}" for i in range(6)]
        sequences = ["ACGTACGTACGTTGCA", "ACGTACGTACGTTGCC", "ACGAACGTTCGTTGAA", "ACGAACGTTCGATGAA",
                     "TCGATCGTTCGATGAT", "TCGATCGATCGATGAT"]
        datasets = [(names, sequences)]
        for rule in ("consense", "own"):
            with self.subTest(rule=rule):
                method = {"program": "tree-puzzle", "model": "JC", "steps": 20, "phylip": PHYLIP, "consensus": rule}
                methods.fresh_folder(self.folder + "/" + rule)
                job = methods.Job(self.folder + "/" + rule, self.job.log)
                tree_file, _ = methods.tree_puzzle(job, datasets, method, 11)
                with open(tree_file) as file:
                    tree = methods.split_trees(file.read(), 1, tree_file)[0]
                found, leaves = splits.inner_splits(tree)
                self.assertEqual(len(leaves), 6)
                if rule == "consense":
                    # The extended majority rule resolves the tree fully.
                    self.assertEqual(len(found), 3)
                    self.assertIn("Majority rule (extended)", job.log_since(0))
                self.assertIn(methods.CONSENSE_RULE if rule == "consense" else methods.PUZZLE_OWN_RULE,
                              methods.describe(method))

    def test_step_trees_each_as_often_as_it_came(self):
        text = "[ 1. 3 60.00 0 2 5 ](T1,(T2,(T3,T4)));\n[ 2. 2 40.00 1 2 5 ](T1,(T3,(T2,T4)));\n"
        self.assertEqual(methods.step_trees(text, 5, "log"), ["(T1,(T2,(T3,T4)));"] * 3 + ["(T1,(T3,(T2,T4)));"] * 2)
        with self.assertRaisesRegex(methods.MethodError, "4 step trees for 5"):
            methods.step_trees(text.replace(" 3 60.00", " 2 60.00"), 5, "log")


class PairedTests(unittest.TestCase):
    def test_exact_binomial_p_values(self):
        # Two-sided, p = 1/2: 2 * P(X <= min(k, n - k)), at most 1.
        for k, n, p in ((0, 5, 0.0625), (1, 10, 22 / 1024), (5, 10, 1.0), (0, 0, 1.0), (9, 10, 22 / 1024)):
            self.assertAlmostEqual(measures.binomial_two_sided(k, n), p)

    def test_mcnemar_counts_only_discordant_data_sets(self):
        first = [True] * 6 + [False] * 3 + [True] * 40
        second = [False] * 6 + [False] * 3 + [True] * 40
        self.assertAlmostEqual(measures.mcnemar_exact(first, second), 2 / 64)
        self.assertEqual(measures.mcnemar_exact(first, first), 1.0)

    def test_sign_test_leaves_out_ties(self):
        self.assertAlmostEqual(measures.sign_test([0, 0, 0, 0, 0, 2, 2], [2, 4, 2, 6, 2, 2, 2]), 0.0625)
        with self.assertRaises(ValueError):
            measures.sign_test([0], [0, 1])

    def test_holm(self):
        adjusted = measures.holm([0.01, 0.04, 0.03, 0.005])
        for found, expected in zip(adjusted, [0.03, 0.06, 0.06, 0.02]):
            self.assertAlmostEqual(found, expected)
        self.assertEqual(measures.holm([0.5, 0.9]), [1.0, 1.0])
        self.assertEqual(measures.holm([]), [])


class SplitErrors(unittest.TestCase):
    CASES = [
        # tree, reference, false positives, false negatives
        ("((a,b),(c,d),(e,f));", "((a,b),(c,d),(e,f));", 0, 0),
        ("((a,b),(c,d),(e,f));", "((a,b),(c,e),(d,f));", 2, 2),
        # Support values, lengths and comments, and an unresolved node.
        ("[lh=-3.2](a:0.1,b,(c,d)99:0.2,e);", "((a,b),(c,d),e);", 0, 1),
        ("(a,b,c,d,e);", "((a,b),(c,d),e);", 0, 2),
        # The same split, rooted elsewhere.
        ("(((a,b),c),d,e);", "((a,b),c,(d,e));", 0, 0),
    ]

    def test_cases(self):
        for tree, reference, positives, negatives in self.CASES:
            with self.subTest(tree=tree):
                self.assertEqual(splits.split_errors(tree, reference), (positives, negatives))

    def test_refuses_other_taxa_and_broken_trees(self):
        for tree in ("((a,b),(c,x),e);", "((a,b),(c,d),e;", "(a,b),(c,d));"):
            with self.subTest(tree=tree), self.assertRaises(splits.TreeError):
                splits.split_errors(tree, "((a,b),(c,d),e);")


class PeerSettings(unittest.TestCase):
    def test_dnadist_saturated_pairs_per_data_set(self):
        with tempfile.TemporaryDirectory() as folder:
            outfile = os.path.join(folder, "outfile")
            with open(outfile, "w") as file:
                # PHYLIP breaks rows after six values.
                file.write("    4\nT1   0.000 0.100 -1.000 0.300\nT2   0.100 0.000 0.200 0.300\n"
                           "T3  -1.000 0.200 0.000 0.300\nT4   0.300 0.300 0.300 0.000\n"
                           "    4\nT1   0.000 -1.000000 -1.000000\n -1.0\nT2 -1.0 0.0 0.1 0.1\n"
                           "T3 -1.0 0.1 0.0 0.1\nT4 -1.0 0.1 0.1 0.0\n")
            self.assertEqual(methods.saturated_pairs(outfile, 2, "log"), [1, 3])
            with self.assertRaises(methods.MethodError):
                methods.saturated_pairs(outfile, 3, "log")

    def test_a_menu_that_differs_fails_naming_the_log(self):
        menu = " m                Model of substitution?  TN (Tamura-Nei 1993)\n"
        methods.expect_settings(menu, ["Model of substitution?  TN"], "tree-puzzle.log")
        with self.assertRaisesRegex(methods.MethodError, r"'Model of substitution\?  HKY.*'; see tree-puzzle.log$"):
            methods.expect_settings(menu, ["Model of substitution?  HKY (Hasegawa et al. 1985)"], "tree-puzzle.log")

    def test_each_program_takes_the_models_it_has(self):
        described = [
            ({"program": "nj", "model": "K2P", "tstv": 2.0}, "PHYLIP dnadist Kimura 2-parameter distances, ts/tv 2.0, "
             "saturated pairs capped at the data set's largest distance + 1, then neighbor"),
            ({"program": "nj", "model": "JC"}, "PHYLIP dnadist Jukes-Cantor distances, "
             "saturated pairs capped at the data set's largest distance + 1, then neighbor"),
            ({"program": "fasttree", "model": "GTR"}, "FastTree -nt -nocat -gtr (GTR)"),
            ({"program": "iqtree", "model": "K2P"}, "IQ-TREE 2 -m K2P -T 1"),
            ({"program": "tree-puzzle", "model": "JC", "steps": 500},
             "TREE-PUZZLE HKY, ts/tv 0.5, equal base frequencies, 500 puzzling steps, "
             "its step trees through PHYLIP `consense` extended majority rule (fully resolved)"),
            ({"program": "tree-puzzle", "model": "K2P", "tstv": None, "steps": 10, "consensus": "own"},
             "TREE-PUZZLE HKY, ts/tv estimated, equal base frequencies, 10 puzzling steps, "
             "TREE-PUZZLE's own 50 % majority-rule consensus (unresolved below 50 %)"),
            ({"program": "tree-puzzle", "model": "GTR", "steps": 10},
             "TREE-PUZZLE GTR, ts/tv estimated, base frequencies estimated, 10 puzzling steps, "
             "its step trees through PHYLIP `consense` extended majority rule (fully resolved)"),
            ({"program": "tessaly", "model": "JC", "steps": 10},
             "tessaly: Jukes-Cantor invariants, 10 random orderings, PHYLIP `consense` extended majority rule "
             "(fully resolved)"),
            ({"program": "tessaly", "scorer": "ml", "model": "K2P", "weights": True, "steps": 10},
             "tessaly --scorer ml --model k2p --weights: quartet maximum likelihood (K2P), posterior weights in "
             "the puzzling penalties, 10 random orderings, PHYLIP `consense` extended majority rule (fully resolved)"),
        ]
        for method, text in described:
            with self.subTest(method=method):
                self.assertEqual(methods.describe(method), text)
        for method in ({"program": "fasttree", "model": "K2P"}, {"program": "nj", "model": "GTR"},
                       {"program": "iqtree", "model": "LogDet"}, {"program": "tree-puzzle", "model": "F84"},
                       {"program": "tree-puzzle", "model": "JC", "consensus": "strict"},
                       {"program": "tessaly", "model": "K2P"}, {"program": "tessaly", "scorer": "nj", "model": "JC"},
                       {"program": "tessaly", "scorer": "four-point", "model": "JC", "weights": True}):
            with self.subTest(method=method), self.assertRaises((KeyError, methods.MethodError)):
                methods.describe(method)


class Settings(unittest.TestCase):
    def test_whole_numbers_must_be_written_in_decimal(self):
        cases = [
            ("orderings: 10\nlengths: [300, -4, 0]\nname: '010'\ndiameter: 0.10\n", None),
            ("orderings: 010\n", "line 1: orderings: 010"),
            ("seed: 0x10\n", "seed: 0x10"),
            ("analysis:\n  nj: {tstv: 1}\nlengths: [300, 1_000]\n", "line 3: lengths.1: 1_000"),
            ("datasets: 1:30\n", "datasets: 1:30"),
            ("slurm:\n  minutes: 0o17\n", None),  # YAML 1.1 has no 0o: a string, refused later
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "design.yaml")
            for text, refused in cases:
                with self.subTest(text=text):
                    with open(path, "w") as file:
                        file.write(text)
                    if refused is None:
                        settings.check_decimal_numbers(path)
                    else:
                        with self.assertRaisesRegex(settings.SettingsError, refused):
                            settings.check_decimal_numbers(path)

    def test_overrides_get_a_results_folder_of_their_own(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = [os.path.join(folder, name) for name in ("config.yaml", "design.yaml")]
            for path, text in zip(paths, ("datasets: 100\nbuild: ../build\nanalysis: {nj: {model: JC}, ml: {model: JC}}\n",
                                          "analysis: {ml: {model: GTR}}\n")):
                with open(path, "w") as file:
                    file.write(text)
            given = settings.design_settings(paths)
        self.assertEqual(given["analysis"], {"nj": {"model": "JC"}, "ml": {"model": "GTR"}})
        self.assertEqual(settings.results_name("models", given, given), ("models", {}))
        self.assertEqual(settings.results_name("models", given, dict(given, build="/b", threads=4)), ("models", {}))
        first, counted = settings.results_name("models", given, dict(given, datasets=200, build="/b"))
        self.assertEqual(counted, {"datasets": 200})
        self.assertRegex(first, r"^models-[0-9a-f]{10}$")
        self.assertEqual(first, settings.results_name("models", given, dict(given, datasets=200))[0])
        self.assertNotEqual(first, settings.results_name("models", given, dict(given, datasets=201))[0])

    def test_panel_titles_are_one_line(self):
        self.assertEqual(settings.panel_title("AA: balanced,\nevery branch 0.1\n"), "AA: balanced, every branch 0.1")
        self.assertEqual(settings.panel_title("  a\r\n\tb "), "a b")

    def test_slurm_values_sbatch_takes(self):
        good = {"partition": "", "minutes": 10, "mem_mb": 200, "cpus": 2, "logs": "slurm logs/jobs"}
        self.assertEqual(settings.slurm_settings(good), good)
        self.assertEqual(settings.slurm_settings(dict(good, partition=None))["partition"], "")
        self.assertEqual(settings.slurm_settings(dict(good, partition="short,long"))["partition"], "short,long")
        for key, value in [("partition", "debug$(touch F)"), ("partition", "a b"), ("minutes", 0),
                           ("cpus", "2"), ("mem_mb", True), ("logs", "logs/%j"), ("logs", "a\nb"), ("logs", "")]:
            with self.subTest(key=key, value=value), self.assertRaises(settings.SettingsError):
                settings.slurm_settings(dict(good, **{key: value}))


class SlurmSubmission(unittest.TestCase):
    def test_each_value_reaches_sbatch_as_one_argument(self):
        with tempfile.TemporaryDirectory() as folder:
            # An sbatch that records its arguments.
            sbatch = os.path.join(folder, "sbatch")
            with open(sbatch, "w") as file:
                file.write(f"#!{sys.executable}\nimport json, sys\n"
                           f"json.dump(sys.argv[1:], open({os.path.join(folder, 'args')!r}, 'w'))\nprint('4711;cluster')\n")
            os.chmod(sbatch, 0o755)
            resources = {"partition": "", "runtime": 10, "mem_mb": 200, "cpus": 2, "slurm_logs": "slurm logs/$(touch F)"}
            jobscript = os.path.join(folder, "job.sh")
            for partition in ("", "short"):
                properties = {"rule": "analyse_CD", "wildcards": {"length": "300"},
                              "resources": dict(resources, partition=partition)}
                with open(jobscript, "w") as file:
                    file.write(f"#!/bin/sh\n# properties = {json.dumps(properties)}\nexit 0\n")
                done = subprocess.run(
                    [sys.executable, os.path.join(STUDY, "slurm", "submit.py"), jobscript],
                    cwd=folder, env=dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}"),
                    stdout=subprocess.PIPE, text=True, check=True)
                self.assertEqual(done.stdout, "4711\n")
                with open(os.path.join(folder, "args")) as file:
                    arguments = json.load(file)
                self.assertEqual(arguments, [
                    "--parsable", "--job-name=analyse_CD-300", "--time=10", "--mem=200", "--cpus-per-task=2",
                    "--output=slurm logs/$(touch F)/analyse_CD-300-%j.log",
                    *([f"--partition={partition}"] if partition else []), jobscript])
                self.assertTrue(os.path.isdir(os.path.join(folder, "slurm logs", "$(touch F)")))
                self.assertFalse(os.path.exists(os.path.join(folder, "F")))


if __name__ == "__main__":
    unittest.main()
