#!/usr/bin/env python3
"""The graph converter on tiny sources of each format: exact part lines, symmetric completion,
reproducible gzip output, and the errors it must not convert past.

  convert_graph_test.py CONVERT_GRAPH_PY
"""
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

CONVERTER = None

DIMACS9_GRAPH = "c arcs\np sp 3 5\na 1 2 7\na 2 1 7\na 2 3 4\na 3 2 4\na 1 2 7\n"
DIMACS9_COORDS = "p aux sp co 3\nv 1 10 20\nv 2 11 21\nv 3 -5 0\n"
METIS_GRAPH = "% streets\n3 2\n2\n1 3\n2\n"
METIS_COORDS = "0 0 0\n3 4 0\n3 0 0\n"
# Vertex 2 lists no neighbour although vertex 1 lists it: the converter completes the pair.
SCOTCH_GRAPH = "0\n3 3\n0 000\n1 1\n2 0 2\n0\n"
SCOTCH_COORDS = "2\n3\n0 0 0\n1 1 0\n2 1 1\n"


def write(path, text):
    with open(path, "w") as fh:
        fh.write(text)


def read(path):
    with open(path) as fh:
        return fh.read()


class ConvertGraph(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name

    def tearDown(self):
        self.work.cleanup()

    def convert(self, *args):
        return subprocess.run([sys.executable, CONVERTER] + list(args), capture_output=True, text=True)

    def sources(self, graph, coords):
        paths = os.path.join(self.dir, "graph"), os.path.join(self.dir, "coords")
        write(paths[0], graph)
        write(paths[1], coords)
        return paths

    def test_each_format_gives_its_part_lines(self):
        cases = {
            # Repeated arcs stay; the third copy of 1-2 makes vertex 2 list 1 twice.
            "dimacs9": (DIMACS9_GRAPH, DIMACS9_COORDS,
                        ["1 10 20\t2 7 2 7\n2 11 21\t1 7 3 4 1 7\n", "3 -5 0\t2 4\n"]),
            # No weights in the source: Euclidean lengths.
            "metis": (METIS_GRAPH, METIS_COORDS, ["1 0 0\t2 5.0\n2 3 4\t1 5.0 3 4.0\n", "3 3 0\t2 4.0\n"]),
            "scotch": (SCOTCH_GRAPH, SCOTCH_COORDS, ["0 0 0\t1 1.0\n1 1 0\t0 1.0 2 1.0\n", "2 1 1\t1 1.0\n"]),
        }
        for kind, (graph, coords, parts) in cases.items():
            out = os.path.join(self.dir, kind)
            result = self.convert(kind, *self.sources(graph, coords), out, "--parts=2")
            self.assertEqual(result.returncode, 0, kind + result.stderr)
            self.assertEqual([read(os.path.join(out, "part_%d" % k)) for k in range(2)], parts, kind)
            checked = self.convert("check", out)
            self.assertEqual(checked.returncode, 0, kind + checked.stderr)

    def test_gzip_parts_are_the_same_bytes_on_every_run(self):
        graph, coords = self.sources(METIS_GRAPH, METIS_COORDS)
        packed = []
        for run in ("a", "b"):
            out = os.path.join(self.dir, run)
            self.assertEqual(self.convert("metis", graph, coords, out, "--parts=1", "--gzip").returncode, 0)
            with open(os.path.join(out, "part_0.gz"), "rb") as fh:
                packed.append(fh.read())
        self.assertEqual(packed[0], packed[1])
        self.assertEqual(gzip.decompress(packed[0]).decode(), "1 0 0\t2 5.0\n2 3 4\t1 5.0 3 4.0\n3 3 0\t2 4.0\n")

    def test_inconsistent_sources_and_parts_are_refused(self):
        cases = {
            "metis edge count": (["metis", METIS_GRAPH.replace("3 2", "3 3"), METIS_COORDS],
                                 "header says 3 edges, file has 4 adjacency entries"),
            "dimacs9 coordinates": (["dimacs9", DIMACS9_GRAPH, DIMACS9_COORDS.replace("v 3 -5 0\n", "")],
                                    "coordinate file does not cover ids 1..3 exactly"),
            "scotch neighbour": (["scotch", SCOTCH_GRAPH.replace("2 0 2", "2 0 5"), SCOTCH_COORDS],
                                 "vertex 1 lists unknown neighbour 5"),
        }
        for name, ((kind, graph, coords), message) in cases.items():
            result = self.convert(kind, *self.sources(graph, coords), os.path.join(self.dir, "out"))
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(message, result.stderr, name)

        parts = os.path.join(self.dir, "parts")
        os.makedirs(parts)
        for text, message in {"1 0 0\t2 1.0\n2 0 1\t\n": "1 neighbour pairs are not symmetric",
                              "1 0 0\t2 1.0\n": "vertex 1 lists 2, which has no line",
                              "1 0 0 2 1.0\n": "expected exactly one TAB"}.items():
            write(os.path.join(parts, "part_0"), text)
            result = self.convert("check", parts)
            self.assertEqual(result.returncode, 1, text)
            self.assertIn(message, result.stderr, text)


if __name__ == "__main__":
    CONVERTER = sys.argv.pop(1)
    unittest.main()
