"""The study's own Python: the accuracy measures against worked values, the
peers' tree and treedist handling on small fixtures, the checks of the
settings, and what the Slurm profile hands to sbatch."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

import measures
import methods
import settings
import splits

STUDY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "study")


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
            ({"program": "nj", "model": "K2P", "tstv": 2.0}, "PHYLIP dnadist Kimura 2-parameter distances, ts/tv 2.0, then neighbor"),
            ({"program": "nj", "model": "JC"}, "PHYLIP dnadist Jukes-Cantor distances, then neighbor"),
            ({"program": "fasttree", "model": "GTR"}, "FastTree -nt -nocat -gtr (GTR)"),
            ({"program": "iqtree", "model": "K2P"}, "IQ-TREE 2 -m K2P -T 1"),
            ({"program": "tree-puzzle", "model": "JC", "steps": 500},
             "TREE-PUZZLE HKY, ts/tv 0.5, equal base frequencies, 500 puzzling steps, majority-rule consensus"),
            ({"program": "tree-puzzle", "model": "K2P", "tstv": None, "steps": 10},
             "TREE-PUZZLE HKY, ts/tv estimated, equal base frequencies, 10 puzzling steps, majority-rule consensus"),
            ({"program": "tree-puzzle", "model": "GTR", "steps": 10},
             "TREE-PUZZLE GTR, ts/tv estimated, base frequencies estimated, 10 puzzling steps, majority-rule consensus"),
        ]
        for method, text in described:
            with self.subTest(method=method):
                self.assertEqual(methods.describe(method), text)
        for method in ({"program": "fasttree", "model": "K2P"}, {"program": "nj", "model": "GTR"},
                       {"program": "iqtree", "model": "LogDet"}, {"program": "tree-puzzle", "model": "F84"}):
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
