#!/usr/bin/env python3
"""Self-test of the reference tools: the rand replica, the model's cuts and greedy plan, the checker."""

import ctypes
import ctypes.util
import hashlib
import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import check_run  # noqa: E402
import compare  # noqa: E402
import real_graphs  # noqa: E402
import reference_job as model  # noqa: E402
from glibc_rand import GlibcRand  # noqa: E402


class RandReplica(unittest.TestCase):
    def test_matches_the_c_library(self):
        libc = ctypes.CDLL(ctypes.util.find_library("c"))
        for seed in (0, 1, 12345, 2**31 - 1, 2**31, 2**32 - 1, 1766840000):
            libc.srand(ctypes.c_uint(seed))
            replica = GlibcRand(seed)
            self.assertEqual([libc.rand() for _ in range(1000)], [replica.rand() for _ in range(1000)], seed)


class Splits(unittest.TestCase):
    # Sample k of the x order has x = k and y = 1000 - k, so inside a slab the y order is reversed.
    # n: (x positions of xsplit, number of cut values per slab, y cut positions of the last slab).
    CASES = {
        10: ([2, 5, 8], [3, 3, 3, 1], [0]),
        12: ([2, 5, 8, 11], [3, 3, 3, 3], [0, 1, 2]),
        13: ([3, 7, 11], [4, 4, 4, 1], [0]),
        100: ([24, 49, 74, 99], [3, 3, 3, 3], [6, 13, 20]),
        101: ([25, 51, 77], [3, 3, 3, 3], [5, 11, 17]),
        5: ([1, 3], [2, 2, 1, 0], []),  # too few samples: the fourth slab is empty
        0: ([], [0, 0, 0, 0], []),
    }

    def test_worked_examples(self):
        for n, (x_positions, counts, last_positions) in self.CASES.items():
            samples = [(float(k), 1000.0 - k) for k in range(n)]
            samples = samples[1::2] + samples[0::2]  # gathered order is not the x order
            xsplit, ysplit = model.get_splits(samples)
            self.assertEqual(xsplit, [float(p) for p in x_positions], n)
            self.assertEqual([len(cuts) for cuts in ysplit], counts, n)
            group = n // 4 + (1 if n % 4 else 0)
            last_slab_ys = sorted(1000.0 - k for k in range(3 * group, n))
            self.assertEqual(ysplit[3], [last_slab_ys[p] for p in last_positions], n)

    def test_block_ids_at_and_beyond_the_cuts(self):
        xsplit = [1.0, 2.0, 3.0]
        ysplit = [[0.0], [10.0, 20.0, 30.0, 40.0], [], [5.0]]
        for (x, y), blk in {(2.0, 20.0): 5, (1.5, 45.0): 7, (1.0, -1.0): 0, (3.5, 5.0): 12, (3.5, 6.0): 15,
                            (2.5, 0.0): 11, (float("nan"), 0.0): 12, (0.5, float("nan")): 3}.items():
            self.assertEqual(model.block_id(x, y, xsplit, ysplit), blk, (x, y))

    def test_tied_x_across_a_slab_boundary_is_undefined(self):
        samples = [(float(k), float(k)) for k in range(12)]
        samples[3] = (2.0, 99.0)  # positions 2 and 3 tie in x across the first boundary
        with self.assertRaises(model.Undefined):
            model.get_splits(samples)
        samples[3] = (2.5, 99.0)
        model.get_splits(samples)


class Greedy(unittest.TestCase):
    def test_worked_example(self):
        counts = [{0: 100, 2: 20, 5: 7}, {1: 45, 0: 20, 2: 100}]
        blk2slv, lines = model.greedy_assign(counts, 2)
        self.assertEqual(blk2slv, {0: 0, 1: 0, 2: 1, 5: 1})
        self.assertEqual(lines, [
            "* block size histogram:",
            "|V|<10: 1 blocks",
            "|V|<1000: 2 blocks",
            "|V|<100: 1 blocks",
            "* per-machine block assignment:",
            "Machine_0 is assigned 2 blocks, 165 vertices",
            "Machine_1 is assigned 2 blocks, 127 vertices",
        ])


def run_quietly(function, argv):
    sink = io.StringIO()
    with redirect_stdout(sink), redirect_stderr(sink):
        code = function(argv)
    return code, sink.getvalue()


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write("".join(lines))


class Checker(unittest.TestCase):
    """Two pairs 1-2 and 3-4 in one round-1 block on one worker: two pieces."""

    INPUT = ["1 0.0 0.0\t2 1.5\n", "2 1.0 0.0\t1 1.5\n", "3 5.0 5.0\t4 2.25\n", "4 6.0 5.0\t3 2.25\n"]
    ROUND1 = ["1 0 0\t2 1.500000 0 0 \n", "2 0 0\t1 1.500000 0 0 \n",
              "3 0 0\t4 2.250000 0 0 \n", "4 0 0\t3 2.250000 0 0 \n"]
    ROUND2 = ["1 0 0\t2 1.500000 0 0 \n", "2 0 0\t1 1.500000 0 0 \n",
              "3 1 0\t4 2.250000 1 0 \n", "4 1 0\t3 2.250000 1 0 \n"]

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        write(os.path.join(self.dir, "in", "part_0"), self.INPUT)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def check(self, round1, round2):
        write(os.path.join(self.dir, "root", "OL_STR_parted", "part_0"), round1)
        write(os.path.join(self.dir, "root", "OL_STR_rnd2", "part_0"), round2)
        return run_quietly(check_run.main, ["run", "--input", os.path.join(self.dir, "in"), "--workers", "1",
                                            "--root", os.path.join(self.dir, "root")])

    def test_accepts_the_sound_run(self):
        self.assertEqual(self.check(self.ROUND1, self.ROUND2)[0], 0)

    def test_rejects_corrupted_runs(self):
        wrong_block = list(self.ROUND1)
        wrong_block[0] = "1 0 0\t2 1.500000 3 0 \n"
        one_piece = [line.replace(" 1 0", " 0 0") for line in self.ROUND2]
        split_piece = list(self.ROUND2)
        split_piece[1] = "2 2 0\t1 1.500000 0 0 \n"
        split_piece[0] = "1 0 0\t2 1.500000 2 0 \n"
        split_piece = [split_piece[0]] + self.ROUND2[2:] + [split_piece[1]]
        cases = {
            "lost vertex": (self.ROUND1, self.ROUND2[:3], "missing"),
            "wrong neighbour block": (wrong_block, self.ROUND2, "neighbour 2 written with block 3"),
            "two components in one piece": (self.ROUND1, one_piece, "not connected"),
            "one component in two pieces": (self.ROUND1, split_piece, "split a connected piece"),
            "weight changed": (self.ROUND1, [self.ROUND2[0].replace("1.5", "1.6")] + self.ROUND2[1:], "weights"),
        }
        for name, (round1, round2, message) in cases.items():
            code, text = self.check(round1, round2)
            self.assertEqual(code, 1, name)
            self.assertIn(message, text, name)


class RealGraphs(unittest.TestCase):
    """A real graph is handed out only whole: a missing or changed file is named, never skipped."""

    def test_each_fault_names_its_file(self):
        good = b"1 0 0\t\n"
        digest = hashlib.sha256(good).hexdigest()
        manifest = "%s  g/part_0\n%s  g/part_1\n%s  other/part_0\n" % (digest, digest, digest)
        cases = {
            "whole": ({"SHA256SUMS": manifest, "g/part_0": good, "g/part_1": good}, None),
            "no manifest": ({"g/part_0": good, "g/part_1": good}, "missing graph file list {d}/SHA256SUMS"),
            "missing part": ({"SHA256SUMS": manifest, "g/part_0": good}, "missing graph file {d}/g/part_1"),
            "changed part": ({"SHA256SUMS": manifest, "g/part_0": good, "g/part_1": b"1 0 1\t\n"},
                             "graph file {d}/g/part_1 differs from its SHA-256"),
            "graph not listed": ({"SHA256SUMS": manifest.replace("g/", "h/")}, "lists no files of the graph g"),
        }
        for name, (files, message) in cases.items():
            with tempfile.TemporaryDirectory() as data:
                for path, content in files.items():
                    os.makedirs(os.path.dirname(os.path.join(data, path)), exist_ok=True)
                    with open(os.path.join(data, path), "wb") as fh:
                        fh.write(content.encode() if isinstance(content, str) else content)
                if message is None:
                    self.assertEqual(real_graphs.require(data, "g"), os.path.join(data, "g"), name)
                    continue
                with self.assertRaises(real_graphs.MissingGraph, msg=name) as raised:
                    real_graphs.require(data, "g")
                self.assertIn(message.format(d=data), str(raised.exception), name)


class ModelAgainstChecker(unittest.TestCase):
    """The model's expected run on a real mesh passes the independent checker, and compares equal to
    itself with the lines of each block shuffled; a moved line does not."""

    def test_real_mesh_under_three_workers(self):
        try:
            input_dir = real_graphs.require(real_graphs.data_dir(), "3elt")
        except real_graphs.MissingGraph as missing:
            self.fail(str(missing))
        work = tempfile.mkdtemp()
        try:
            expected = os.path.join(work, "expected")
            code, text = run_quietly(model.main, ["round1", "--input", input_dir, "--workers", "3", "--seed", "11",
                                                  "--out", expected])
            self.assertEqual(code, 0, text)
            code, text = run_quietly(model.main, ["round2", "--parted", os.path.join(expected, "OL_STR_parted"),
                                                  "--workers", "3", "--out", expected])
            self.assertEqual(code, 0, text)
            code, text = run_quietly(check_run.main, ["run", "--input", input_dir, "--workers", "3", "--root", expected])
            self.assertEqual(code, 0, text)

            actual = os.path.join(work, "actual")
            shutil.copytree(expected, actual)
            path = os.path.join(actual, "OL_STR_rnd2", "part_1")
            with open(path) as fh:
                lines = fh.readlines()
            runs = {}
            for line in lines:
                runs.setdefault(int(line.split(" ")[1]), []).append(line)
            write(path, [line for key in sorted(runs) for line in reversed(runs[key])])
            code, text = run_quietly(compare.main, ["--expected", expected, "--root", actual])
            self.assertEqual(code, 0, text)
            write(path, lines[1:] + lines[:1])
            code, text = run_quietly(compare.main, ["--expected", expected, "--root", actual])
            self.assertEqual(code, 1, text)
            self.assertIn("blocks must ascend", text)
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    unittest.main()
