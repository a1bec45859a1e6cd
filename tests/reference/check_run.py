#!/usr/bin/env python3
"""Property checks of a whole run of the partitioning job, independent of the reference model.

  check_run.py run --input DIR --workers W --root ROOT
      ROOT holds the job's outputs OL_STR_parted/part_i and OL_STR_rnd2/part_i. Checks, for both rounds:
      every input vertex exactly once, every worker field equal to its file's number, the neighbours of
      every line in input order with the input's weights in "%f" form, every neighbour group equal to
      the neighbour's own block and worker (0 0 for a neighbour without a line); round 1: blocks 0..15,
      ascending in each file, each block on one worker; round 2: each file holds the vertices of the
      round-1 file of its number, the pieces are exactly the connected components of the in-block
      edges, new ids run 0..total-1 without gaps, contiguous and ascending per worker.
  check_run.py input --input DIR [--files K]
      Checks a generated input: files part_0..part_{K-1} only, unique ids, no two vertices sharing an
      x or a y, symmetric adjacency without self loops or repeated neighbours.

The input must be well formed (id x y, a TAB, neighbour-weight pairs) with symmetric adjacency.
Prints one summary line; exits 1 with a message at the first violation.
"""

import argparse
import gc
import os
import sys

BLOCKS = 16


class Violation(Exception):
    pass


def lines_of(path):
    with open(path, "rb") as fh:
        text = fh.read().decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


class InputGraph:
    """id -> neighbour ids (ints) and their weights in "%f" form, in line order."""

    def __init__(self, directory):
        self.neighbours = {}
        self.weights = {}
        self.coordinates = {}
        self.files = sorted(name for name in os.listdir(directory)
                            if os.path.isfile(os.path.join(directory, name)))
        for name in self.files:
            for number, line in enumerate(lines_of(os.path.join(directory, name)), 1):
                if line.strip(" \t\r") == "":
                    continue
                head, _, tail = line.partition("\t")
                fields = head.split()
                if len(fields) < 3:
                    raise Violation("%s:%d: input line lacks id, x, y" % (name, number))
                vid = int(fields[0])
                if vid in self.neighbours:
                    raise Violation("%s:%d: vertex %d listed twice in the input" % (name, number, vid))
                tokens = tail.split()
                self.neighbours[vid] = list(map(int, tokens[0::2]))
                weights = ["%f" % float(t) for t in tokens[1::2]]
                if len(tokens) % 2:
                    weights.append("0.000000")
                self.weights[vid] = weights
                self.coordinates[vid] = (fields[1], fields[2])

    def entry_count(self):
        return sum(len(nbs) for nbs in self.neighbours.values())


class Placement:
    """One round's output: per vertex its block, worker and the tokens after the TAB."""

    def __init__(self, root, round_dir, workers, graph):
        self.block = {}
        self.worker = {}
        self.written = {}  # vertex -> (block, worker) as the text of its own line
        self.groups = {}
        self.file_blocks = []  # per file, the block of each line in order
        directory = os.path.join(root, round_dir)
        for w in range(workers):
            path = os.path.join(directory, "part_%d" % w)
            if not os.path.isfile(path):
                raise Violation("%s/part_%d is missing" % (round_dir, w))
            blocks = []
            for number, line in enumerate(lines_of(path), 1):
                where = "%s/part_%d:%d" % (round_dir, w, number)
                head, tab, tail = line.partition("\t")
                fields = head.split(" ")
                if not tab or len(fields) != 3:
                    raise Violation("%s: malformed line %r" % (where, line[:80]))
                vid, blk, wkr = int(fields[0]), int(fields[1]), int(fields[2])
                if vid not in graph.neighbours:
                    raise Violation("%s: vertex %d is not in the input" % (where, vid))
                if vid in self.block:
                    raise Violation("%s: vertex %d written twice" % (where, vid))
                if wkr != w:
                    raise Violation("%s: worker field %d in the file of worker %d" % (where, wkr, w))
                self.block[vid] = blk
                self.worker[vid] = w
                self.written[vid] = (fields[1], fields[2])
                self.groups[vid] = (tail.split(), where)
                blocks.append(blk)
            self.file_blocks.append(blocks)
        missing = len(graph.neighbours) - len(self.block)
        if missing:
            lost = next(v for v in graph.neighbours if v not in self.block)
            raise Violation("%s: %d input vertices missing, e.g. %d" % (round_dir, missing, lost))

    def check_neighbours(self, graph, round_dir):
        written = self.written
        unknown = ("0", "0")
        for vid, (tokens, where) in self.groups.items():
            nbs = graph.neighbours[vid]
            if len(tokens) != 4 * len(nbs):
                raise Violation("%s: vertex %d has %d neighbour tokens, expected 4 x %d"
                                % (where, vid, len(tokens), len(nbs)))
            if list(map(int, tokens[0::4])) != nbs:
                raise Violation("%s: vertex %d: neighbours %s, input has %s"
                                % (where, vid, tokens[0::4], nbs))
            if tokens[1::4] != graph.weights[vid]:
                raise Violation("%s: vertex %d: weights %s, input gives %s"
                                % (where, vid, tokens[1::4], graph.weights[vid]))
            expected = [written.get(u, unknown) for u in nbs]
            if list(zip(tokens[2::4], tokens[3::4])) != expected:
                for k, u in enumerate(nbs):
                    got = (tokens[4 * k + 2], tokens[4 * k + 3])
                    if got != expected[k]:
                        raise Violation("%s: vertex %d: neighbour %d written with block %s worker %s, "
                                        "its own line says block %s worker %s"
                                        % (where, vid, u, got[0], got[1], expected[k][0], expected[k][1]))


def check_round1(placement):
    home = {}
    for w, blocks in enumerate(placement.file_blocks):
        for i, blk in enumerate(blocks):
            if not 0 <= blk < BLOCKS:
                raise Violation("OL_STR_parted/part_%d:%d: block %d outside 0..%d" % (w, i + 1, blk, BLOCKS - 1))
            if i and blk < blocks[i - 1]:
                raise Violation("OL_STR_parted/part_%d:%d: block %d after block %d" % (w, i + 1, blk, blocks[i - 1]))
            if home.setdefault(blk, w) != w:
                raise Violation("block %d on workers %d and %d" % (blk, home[blk], w))
    return len(home)


def find(parent, v):
    root = v
    while parent[root] != root:
        root = parent[root]
    while parent[v] != root:
        parent[v], v = root, parent[v]
    return root


def check_round2(first, second, graph):
    for vid, w in second.worker.items():
        if first.worker[vid] != w:
            raise Violation("vertex %d: round 2 wrote it on worker %d, round 1 on worker %d"
                            % (vid, w, first.worker[vid]))
    next_id = 0
    for w, ids in enumerate(second.file_blocks):
        for i in range(1, len(ids)):
            if ids[i] < ids[i - 1]:
                raise Violation("OL_STR_rnd2/part_%d:%d: new block %d after %d" % (w, i + 1, ids[i], ids[i - 1]))
        distinct = sorted(set(ids))
        if distinct and distinct != list(range(next_id, next_id + len(distinct))):
            raise Violation("OL_STR_rnd2/part_%d: new block ids %d..%d, expected a gapless run from %d"
                            % (w, distinct[0], distinct[-1], next_id))
        next_id += len(distinct)
    parent = {v: v for v in graph.neighbours}
    block = first.block
    for v, nbs in graph.neighbours.items():
        for u in nbs:
            if u in block and block[u] == block[v]:
                ru, rv = find(parent, u), find(parent, v)
                if ru != rv:
                    parent[ru] = rv
    piece_of_component = {}
    component_of_piece = {}
    for v, new in second.block.items():
        root = find(parent, v)
        if piece_of_component.setdefault(root, new) != new:
            raise Violation("round 2 split a connected piece of round-1 block %d: vertices %d and %d "
                            "got new blocks %d and %d" % (block[v], root, v, piece_of_component[root], new))
        if component_of_piece.setdefault(new, root) != root:
            raise Violation("round-2 block %d holds vertices %d and %d, which are not connected inside "
                            "their round-1 block" % (new, component_of_piece[new], v))
    return next_id


def check_run(input_dir, workers, root):
    graph = InputGraph(input_dir)
    first = Placement(root, "OL_STR_parted", workers, graph)
    first.check_neighbours(graph, "OL_STR_parted")
    blocks = check_round1(first)
    second = Placement(root, "OL_STR_rnd2", workers, graph)
    second.check_neighbours(graph, "OL_STR_rnd2")
    pieces = check_round2(first, second, graph)
    return "check_run: OK: %d vertices, %d entries, %d workers, %d round-1 blocks, %d round-2 pieces" % (
        len(graph.neighbours), graph.entry_count(), workers, blocks, pieces)


def check_input(input_dir, files):
    graph = InputGraph(input_dir)
    if files is not None and graph.files != sorted("part_%d" % k for k in range(files)):
        raise Violation("files %s, expected part_0..part_%d" % (graph.files, files - 1))
    for axis, name in ((0, "x"), (1, "y")):
        seen = {}
        for vid, coordinates in graph.coordinates.items():
            value = float(coordinates[axis])
            if value in seen:
                raise Violation("vertices %d and %d share %s = %s" % (seen[value], vid, name, coordinates[axis]))
            seen[value] = vid
    arcs = set()
    for v, nbs in graph.neighbours.items():
        if len(set(nbs)) != len(nbs):
            raise Violation("vertex %d lists a neighbour twice" % v)
        if v in nbs:
            raise Violation("vertex %d lists itself" % v)
        for u in nbs:
            arcs.add((v, u))
    for v, u in arcs:
        if (u, v) not in arcs:
            raise Violation("vertex %d lists %d, which does not list it" % (v, u))
    return "check_run: input OK: %d vertices, %d entries, %d files" % (
        len(graph.neighbours), graph.entry_count(), len(graph.files))


def main(argv):
    parser = argparse.ArgumentParser(description="Whole-run property checks of the partitioning job.")
    sub = parser.add_subparsers(dest="what", required=True)
    run = sub.add_parser("run")
    run.add_argument("--input", required=True)
    run.add_argument("--workers", type=int, required=True)
    run.add_argument("--root", required=True)
    given = sub.add_parser("input")
    given.add_argument("--input", required=True)
    given.add_argument("--files", type=int)
    args = parser.parse_args(argv)
    gc.disable()  # millions of small, acyclic objects: collection passes would dominate the run time
    try:
        if args.what == "run":
            print(check_run(args.input, args.workers, args.root))
        else:
            print(check_input(args.input, args.files))
    except Violation as violation:
        print("check_run: FAILED: %s" % violation, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
