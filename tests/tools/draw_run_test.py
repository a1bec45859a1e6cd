#!/usr/bin/python3
"""The run picture tool on a small finished run (60 vertices, 2 workers): it writes a PNG, and it
refuses a run it cannot draw with one line naming what is missing.

  draw_run_test.py DRAW_RUN_PY FIXTURE_ROOT
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = FIXTURE = None


class DrawRun(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.work.name, "root")
        shutil.copytree(FIXTURE, self.root)
        self.png = os.path.join(self.work.name, "run.png")

    def tearDown(self):
        self.work.cleanup()

    def draw(self):
        return subprocess.run([sys.executable, TOOL, "--out", self.png, "--title", "small run"], capture_output=True,
                              text=True, env=dict(os.environ, CLUSTER_FS_ROOT=self.root))

    def test_writes_a_png_of_the_run(self):
        result = self.draw()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Picture of the run: " + self.png, result.stdout)
        with open(self.png, "rb") as fh:
            head = fh.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", head[16:24])
        self.assertGreater(width, height)  # the two rounds side by side
        self.assertGreater(height, 500)

    def test_refuses_a_run_it_cannot_draw(self):
        def without(path):
            return lambda: shutil.rmtree(os.path.join(self.root, path))

        def drop_first_input_line():
            path = os.path.join(self.root, "OL_STR_input", "part_0")
            with open(path) as fh:
                first, rest = fh.readline(), fh.read()
            with open(path, "w") as fh:
                fh.write(rest)
            return first.split(" ")[0]

        cases = {
            "round 2 not written": (without("OL_STR_rnd2"), "no part files in /OL_STR_rnd2 of the cluster root"),
            "no input directory": (without("OL_STR_input"), "no round-1 input directory /OL_STR_input"),
            "vertex without coordinates": (drop_first_input_line, "vertex {} of /OL_STR_parted has no line in"),
        }
        for name, (damage, message) in cases.items():
            self.tearDown()
            self.setUp()
            detail = damage()
            result = self.draw()
            self.assertEqual(result.returncode, 1, name)
            self.assertEqual(result.stderr.count("\n"), 1, name + result.stderr)
            self.assertIn(message.format(detail), result.stderr, name)
            self.assertFalse(os.path.exists(self.png), name)


if __name__ == "__main__":
    TOOL, FIXTURE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
