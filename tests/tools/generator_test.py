#!/usr/bin/env python3
"""The generator's output: the requested files, unique ids, no coordinate ties, symmetric adjacency,
and a METIS file describing the same graph. Usage: generator_test.py PATH_TO_generate_graph"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))

import check_run  # noqa: E402

GENERATOR = None


class GeneratedGraph(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def generate(self, *options, out=None):
        out = out or tempfile.mkdtemp(dir=self.dir)
        metis = out + ".metis"
        result = subprocess.run([GENERATOR, "--out", out, "--metis", metis] + list(options),
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out, metis, result.stdout

    def test_files_ids_ties_and_symmetry(self):
        cases = [
            ("--vertices", "5000", "--files", "3", "--neighbours", "3"),
            ("--vertices", "4000", "--files", "5", "--neighbours", "2", "--sparse-ids", "--negative-share", "0.4"),
            ("--vertices", "7", "--files", "4", "--neighbours", "8", "--int-weights"),
            ("--vertices", "0", "--files", "2"),
        ]
        for options in cases:
            out, metis, summary = self.generate(*options)
            files = int(options[options.index("--files") + 1])
            self.assertIn("check_run: input OK", check_run.check_input(out, files), options)
            graph = check_run.InputGraph(out)
            self.assertEqual(len(graph.neighbours), int(options[1]), options)
            self.assertTrue(summary.startswith("%s vertices, %d entries" % (options[1], graph.entry_count())), summary)
            ids = list(graph.neighbours)
            if "--negative-share" in options:
                self.assertTrue(any(v < 0 for v in ids) and max(ids) > len(ids), options)
            if "--int-weights" in options:
                self.assertTrue(all(w.endswith(".000000") for ws in graph.weights.values() for w in ws))
            self.assert_metis_matches(metis, graph, ids, "--int-weights" in options)

    def assert_metis_matches(self, metis, graph, ids_in_file_order, integer_weights):
        with open(metis) as fh:
            lines = fh.read().split("\n")[:-1]
        header = lines[0].split()
        self.assertEqual(int(header[0]), len(ids_in_file_order))
        self.assertEqual(int(header[1]) * 2, graph.entry_count())
        self.assertEqual(header[2:], ["001"] if integer_weights else [])
        self.assertEqual(len(lines) - 1, len(ids_in_file_order))
        step = 2 if integer_weights else 1
        for number, line in enumerate(lines[1:]):
            tokens = line.split()
            neighbours = [ids_in_file_order[int(t) - 1] for t in tokens[0::step]]
            self.assertEqual(neighbours, graph.neighbours[ids_in_file_order[number]], number + 1)

    def test_same_seed_same_graph_whatever_the_thread_count(self):
        first = self.generate("--vertices", "20000", "--seed", "5", "--threads", "1")[0]
        with open(os.path.join(first, "part_0"), "rb") as fh:
            one_thread = fh.read()
        second = self.generate("--vertices", "20000", "--seed", "5", "--threads", "4")[0]
        with open(os.path.join(second, "part_0"), "rb") as fh:
            self.assertEqual(fh.read(), one_thread)

    def test_leaves_exactly_the_part_files_it_writes(self):
        def write(path, text):
            with open(path, "w") as fh:
                fh.write(text)

        # An earlier graph in more files, and beside it names that are no part file, a directory
        # and a link to a file elsewhere.
        out = self.generate("--vertices", "300", "--files", "5", "--seed", "3")[0]
        for name in ("part_x", "part_0.gz", "part_"):
            write(os.path.join(out, name), "earlier")
        for name in ("graph", "notes_part_1"):
            write(os.path.join(out, name), "kept")
        os.makedirs(os.path.join(out, "part_9"))
        write(os.path.join(out, "part_9", "part_0"), "kept")
        outside = os.path.join(self.dir, "outside")
        write(outside, "kept")
        os.symlink(outside, os.path.join(out, "part_7"))

        self.generate("--vertices", "300", "--files", "2", out=out)
        self.assertEqual(sorted(os.listdir(out)), ["graph", "notes_part_1", "part_0", "part_1", "part_9"])
        self.assertEqual(os.listdir(os.path.join(out, "part_9")), ["part_0"])
        with open(outside) as fh:
            self.assertEqual(fh.read(), "kept")
        fresh = self.generate("--vertices", "300", "--files", "2")[0]
        for name in ("part_0", "part_1"):
            with open(os.path.join(out, name), "rb") as written, open(os.path.join(fresh, name), "rb") as expected:
                self.assertEqual(written.read(), expected.read(), name)


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
