#!/usr/bin/env python3
"""Independent model of the partitioning job: what each round must write and print.

  reference_job.py round1 --input DIR --workers W --seed S --out DIR [--cluster-dir /OL_STR_input]
  reference_job.py round2 --parted DIR --workers W --out DIR [--cluster-dir /OL_STR_parted]

round1 writes OUT/OL_STR_parted/part_i and OUT/stdout_round1.json; round2 (from the job's actual round-1
files) writes OUT/OL_STR_rnd2/part_i and OUT/stdout_round2.json. An expected part file is canonical: its
lines in block order (round 2: new block order), sorted inside each block, since the job may write the
lines of one block (one piece) in any order. compare.py checks a run against these files.

Exit status: 0 expectation written; 2 usage; 3 the outcome depends on a choice the job may make freely
(the reason is printed); 4 the job must end with an error on this input (the reason is printed).
"""

import argparse
import gc
import json
import os
import stat
import sys
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from c_text import (Strtok, format_f, format_stream, split_c_space, strtod, strtol_value, to_int32,
                    trunc_to_int32)
from glibc_rand import RAND_MAX, GlibcRand

NX = 4
NY = 4
SAMPLE_RATE = 0.05
HASH_BUCKETS = 193
ID_MIN = -2147483647
ID_MAX = 2147483647

EXIT_UNDEFINED = 3
EXIT_JOB_FAILS = 4


class JobFails(Exception):
    """The job is expected to stop with an error message on this input."""


class Undefined(Exception):
    """The expected outcome depends on an order the job is free to choose."""


# ---------------------------------------------------------------- input files and dispatch


def list_cluster_dir(local_dir, cluster_dir):
    """(cluster name, size, local path) of the regular files of a directory, sorted by name as listed."""
    entries = []
    for entry in os.listdir(os.fsencode(local_dir)):
        local = os.path.join(os.fsencode(local_dir), entry)
        st = os.lstat(local)
        if stat.S_ISREG(st.st_mode):
            name = cluster_dir.rstrip("/").encode("latin-1") + b"/" + entry
            entries.append((name, st.st_size, local))
    entries.sort(key=lambda e: e[0])
    return entries


def least_loaded(loads):
    best = 0
    for i in range(1, len(loads)):
        if loads[i] < loads[best]:
            best = i
    return best


def dispatch_by_size(files, workers):
    """Largest file first onto the least-loaded worker; files of equal size keep their listing order."""
    lists = [[] for _ in range(workers)]
    loads = [0] * workers
    for f in sorted(files, key=lambda f: -f[1]):
        w = least_loaded(loads)
        lists[w].append(f)
        loads[w] += f[1]
    return lists


def read_lines(path):
    """Every line of a file without its newline; a last line without newline counts too."""
    with open(path, "rb") as fh:
        text = fh.read().decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def is_blank(line):
    return line.strip(" \t\r") == ""


def checked_id(token, where):
    value = strtol_value(token)
    if value < ID_MIN or value > ID_MAX:
        raise JobFails("%s: id %s outside the 32-bit range" % (where, token))
    return value


# ---------------------------------------------------------------- round 1


class Vertex1:
    __slots__ = ("id", "nbs", "x", "y", "line", "blk")

    def __init__(self, vid, nbs, x, y, line):
        self.id, self.nbs, self.x, self.y, self.line = vid, nbs, x, y, line
        self.blk = None


def parse_round1_line(line, where):
    cut = Strtok(line)
    id_text, x_text, y_text = cut.next(" "), cut.next(" "), cut.next("\t")
    if y_text is None:
        raise JobFails("%s: line lacks id, x and y" % where)
    nbs = []
    while True:
        token = cut.next(" ")
        if token is None:
            break
        nbs.append(checked_id(token, where))
        cut.next(" ")  # the weight
    return Vertex1(checked_id(id_text, where), nbs, strtod(x_text), strtod(y_text), line)


def load_round1_file(local_path, display_name):
    vertices = []
    for number, line in enumerate(read_lines(local_path), 1):
        if is_blank(line):
            continue
        vertices.append(parse_round1_line(line, "%s:%d" % (display_name, number)))
    return vertices


def owner_by_id(vid, workers):
    return abs(vid) % workers


def draw_samples(vertices, seed):
    generator = GlibcRand(seed)
    samples = []
    for v in vertices:
        if SAMPLE_RATE >= generator.rand() / float(RAND_MAX):
            samples.append((v.x, v.y))
    return samples


def cut_values(sorted_values, parts):
    """The value at the last position of every complete group of ceil(n / parts) values."""
    n = len(sorted_values)
    if n == 0:
        return []
    group = n // parts + (1 if n % parts else 0)
    return [sorted_values[k] for k in range(group - 1, n, group)]


def get_splits(samples):
    """xsplit and ysplit from the gathered samples (master's first, then workers 1..W-1)."""
    if any(s[0] != s[0] for s in samples):
        raise Undefined("a sample has a NaN x; the sort order is not defined")
    ordered = sorted(samples, key=lambda s: s[0])
    n = len(ordered)
    group = n // NX + (1 if n % NX else 0)
    for cut in range(group, n, group or 1):
        # A run of equal x across a slab boundary may be split either way by the job's unstable sort.
        lo, hi = cut - 1, cut
        while lo > 0 and ordered[lo - 1][0] == ordered[cut][0]:
            lo -= 1
        while hi + 1 < n and ordered[hi + 1][0] == ordered[cut - 1][0]:
            hi += 1
        if ordered[cut - 1][0] == ordered[cut][0] and len({s[1] for s in ordered[lo:hi + 1]}) > 1:
            raise Undefined("samples with equal x = %r straddle a slab boundary" % ordered[cut][0])
    xsplit = cut_values([s[0] for s in ordered], NX)
    ysplit = []
    for slab in range(NX):
        members = ordered[slab * group:min((slab + 1) * group, n)] if group else []
        ysplit.append(cut_values(sorted(s[1] for s in members), NY))
    return xsplit, ysplit


def block_id(x, y, xsplit, ysplit):
    column = NX - 1
    for i in range(min(NX, len(xsplit))):
        if x <= xsplit[i]:
            column = i
            break
    row = NY - 1
    cuts = ysplit[column]
    for j in range(min(NY, len(cuts))):
        if y <= cuts[j]:
            row = j
            break
    return column * NY + row


def hash_traversal(keys_in_insertion_order):
    """Traversal order of the job's chained hash map: bucket by bucket, newest entry first in a bucket."""
    if len(keys_in_insertion_order) > HASH_BUCKETS:
        raise Undefined("a hash map with more than %d entries" % HASH_BUCKETS)
    indexed = list(enumerate(keys_in_insertion_order))
    indexed.sort(key=lambda e: (((e[1] & 0xFFFFFFFFFFFFFFFF) % HASH_BUCKETS), -e[0]))
    return [k for _, k in indexed]


def size_bound(size):
    bound = 1
    while True:
        bound *= 10
        size //= 10
        if size == 0:
            return bound


def greedy_assign(counts_per_worker, workers):
    """counts_per_worker[w]: {block: count} in w's insertion order. Returns (blk2slv, report lines)."""
    totals = {}  # insertion order of the master's map: its own blocks, then new ones from workers 1..W-1
    for counts in counts_per_worker:
        for blk, count in counts.items():
            totals[blk] = totals.get(blk, 0) + count
    order = hash_traversal(list(totals))
    histogram = {}
    for blk in order:
        bound = size_bound(totals[blk])
        histogram[bound] = histogram.get(bound, 0) + 1
    placed = sorted(order, key=lambda b: -totals[b])  # stable: equal sizes keep traversal order
    loads = [0] * workers
    block_counts = [0] * workers
    blk2slv = {}
    for blk in placed:
        w = least_loaded(loads)
        blk2slv[blk] = w
        block_counts[w] += 1
        loads[w] += totals[blk]
    lines = ["* block size histogram:"]
    for bound in hash_traversal(list(histogram)):
        lines.append("|V|<%d: %d blocks" % (bound, histogram[bound]))
    lines.append("* per-machine block assignment:")
    for w in range(workers):
        lines.append("Machine_%d is assigned %d blocks, %d vertices" % (w, block_counts[w], loads[w]))
    return blk2slv, lines


def neighbour_lookups(by_id, blk2slv, workers):
    """Per worker, the announcements it holds after phase 1: vertex id -> (block, worker)."""
    lookups = [dict() for _ in range(workers)]
    for me in range(workers):  # every worker's own slot first, then what arrives, in ascending sender order
        for sender in [me] + [j for j in range(workers) if j != me]:
            outgoing = {}
            for v in by_id[sender]:
                info = (v.blk, blk2slv[v.blk])
                for u in v.nbs:
                    if owner_by_id(u, workers) == me:
                        outgoing[v.id] = info
            lookups[me].update(outgoing)
    return lookups


def round1_line(v, known, worker):
    """The part-file line; `known` maps a neighbour id to (block, worker) for the ids in v's own list."""
    parts = ["%d %d %d\t" % (v.id, v.blk, worker)]
    tokens = split_c_space(v.line)
    for at in range(3, len(tokens), 2):
        nb = to_int32(strtol_value(tokens[at]))
        weight = strtod(tokens[at + 1]) if at + 1 < len(tokens) else 0.0
        blk, wkr = known.get(nb, (0, 0))
        parts.append("%d %s %d %d " % (nb, format_f(weight), blk, wkr))
    parts.append("\n")
    return "".join(parts)


def model_round1(input_dir, workers, seed, cluster_dir):
    files = [(name, size, local) for name, size, local in list_cluster_dir(input_dir, cluster_dir)]
    assignment = dispatch_by_size(files, workers)
    worker_lines = [[] for _ in range(workers)]
    loaded = []
    for w in range(workers):
        vertices = []
        for name, _, local in assignment[w]:
            shown = name.decode("latin-1")
            vertices.extend(load_round1_file(local, shown))
            worker_lines[w].append('Worker %d: "%s" loaded' % (w, shown))
        loaded.append(vertices)

    # Worker me ends with what each worker j sent it, j ascending; its own kept vertices at place me.
    by_id = [[v for j in range(workers) for v in loaded[j] if owner_by_id(v.id, workers) == me]
             for me in range(workers)]

    samples = []
    for w in range(workers):
        samples.extend(draw_samples(by_id[w], seed))
    xsplit, ysplit = get_splits(samples)

    counts_per_worker = []
    for w in range(workers):
        counts = {}
        for v in by_id[w]:
            v.blk = block_id(v.x, v.y, xsplit, ysplit)
            counts[v.blk] = counts.get(v.blk, 0) + 1
        counts_per_worker.append(counts)
    blk2slv, greedy_lines = greedy_assign(counts_per_worker, workers)

    lookups = neighbour_lookups(by_id, blk2slv, workers)
    files_out = [dict() for _ in range(workers)]  # worker -> block -> lines
    for me in range(workers):
        lookup = lookups[me]
        for v in by_id[me]:
            known = {u: lookup[u] for u in v.nbs if u in lookup}
            target = blk2slv[v.blk]
            files_out[target].setdefault(v.blk, []).append(round1_line(v, known, target))

    master = ["xsplit = [" + "".join(format_stream(x) + " " for x in xsplit) + "]"]
    for j in range(NX):
        master.append("ysplit[%d] = [" % j + "".join(format_stream(y) + " " for y in ysplit[j]) + "]")
    master.append("============ GREEDY blk2slv ASSIGNMENT ============")
    master.extend(greedy_lines)
    master.append("============ GREEDY blk2slv DONE ============")
    master.append("============= Neighbor InfoExchange Phase 1 (send hash_table) =============")
    master.append("============= Neighbor InfoExchange Phase 2 =============")
    master.append("SYNC VERTICES ......")
    return files_out, {"master": master, "workers": worker_lines}


# ---------------------------------------------------------------- round 2


class Vertex2:
    __slots__ = ("id", "blk", "wid", "edges", "line", "new", "in_block", "targets")

    def __init__(self, vid, blk, wid, edges, line):
        self.id, self.blk, self.wid, self.edges, self.line = vid, blk, wid, edges, line
        self.new = None
        self.in_block = []  # indices of the in-block neighbours
        self.targets = []  # (neighbour id, worker) of every superstep-2 message


def parse_round2_line(line, where, workers):
    cut = Strtok(line)
    id_text, blk_text, wid_text = cut.next(" "), cut.next(" "), cut.next("\t")
    if wid_text is None:
        raise JobFails("%s: line lacks id, block and worker" % where)
    edges = []
    while True:
        nb_text = cut.next(" ")
        if nb_text is None:
            break
        rest = (cut.next(" "), cut.next(" "), cut.next(" "))
        if rest[2] is None:
            raise JobFails("%s: neighbour group with fewer than four tokens" % where)
        worker = to_int32(strtol_value(rest[2]))
        if not 0 <= worker < workers:
            raise JobFails("%s: neighbour worker %d outside 0..%d" % (where, worker, workers - 1))
        edges.append((checked_id(nb_text, where), trunc_to_int32(strtod(rest[1])), worker))
    return Vertex2(checked_id(id_text, where), to_int32(strtol_value(blk_text)),
                   to_int32(strtol_value(wid_text)), edges, line)


def relabel_worker(vertices, me):
    """Blocks as runs of one block id, the in/out split, breadth-first pieces (lists of indices, in
    number order). An in-block entry whose neighbour is not in the file counts as out-block."""
    runs = []
    for index, v in enumerate(vertices):
        if runs and v.blk == vertices[runs[-1][0]].blk:
            runs[-1][1] = index + 1
        else:
            runs.append([index, index + 1])
    position = {}
    for index, v in enumerate(vertices):
        position[v.id] = index
    for begin, end in runs:
        blk = vertices[begin].blk
        for v in vertices[begin:end]:
            inside = [(a, position[a]) for a, b, _ in v.edges if b == blk and a in position]
            v.in_block = [index for _, index in inside]
            v.targets = [(a, me) for a, _ in inside]
            v.targets += [(a, k) for a, b, k in v.edges if not (b == blk and a in position)]
    pieces = []
    for begin, end in runs:
        size = end - begin
        seen = [False] * size
        for start in range(size):
            if seen[start]:
                continue
            seen[start] = True
            queue, piece = deque([start]), []
            while queue:
                p = queue.popleft()
                piece.append(begin + p)
                for index in vertices[begin + p].in_block:
                    d = index - begin
                    if 0 <= d < size and not seen[d]:
                        seen[d] = True
                        queue.append(d)
            pieces.append(piece)
    return pieces


def round2_line(v, worker, received):
    parts = ["%d %d %d\t" % (v.id, v.new, worker)]
    tokens = split_c_space(v.line)
    for at in range(3, len(tokens), 4):
        nb = to_int32(strtol_value(tokens[at]))
        weight = strtod(tokens[at + 1]) if at + 1 < len(tokens) else 0.0
        blk, wkr = received.get(nb, (0, 0))
        parts.append("%d %s %d %d " % (nb, format_f(weight), blk, wkr))
    parts.append("\n")
    return "".join(parts)


def model_round2(parted_dir, workers, cluster_dir):
    per_worker = []
    worker_lines = []
    for w in range(workers):
        shown = "%s/part_%d" % (cluster_dir.rstrip("/"), w)
        local = os.path.join(parted_dir, "part_%d" % w)
        if not os.path.isfile(local):
            raise JobFails("%s is missing" % shown)
        vertices = []
        for number, line in enumerate(read_lines(local), 1):
            if is_blank(line):
                continue
            vertices.append(parse_round2_line(line, "%s:%d" % (shown, number), workers))
        per_worker.append(vertices)
        worker_lines.append(['Worker %d: "%s" loaded' % (w, shown)])

    piece_lists = []
    offset = 0
    for w, vertices in enumerate(per_worker):
        pieces = relabel_worker(vertices, w)
        for number, piece in enumerate(pieces):
            ids = [vertices[i].id for i in piece]
            if len(set(ids)) != len(ids):
                raise Undefined("part_%d: two vertices with one id in one piece" % w)
            for i in piece:
                vertices[i].new = offset + number
        offset += len(pieces)
        piece_lists.append(pieces)
        worker_lines[w].append("%d: num_blocks=%d" % (w, len(pieces)))

    # A message goes to the last vertex of its id in the sorted order: the one in the highest piece.
    receiver = []
    for w, vertices in enumerate(per_worker):
        chosen = {}
        for piece in piece_lists[w]:
            for i in piece:
                chosen[vertices[i].id] = i
        receiver.append(chosen)
    # The writer keeps the last triplet per sender id; messages arrive by sending worker, then in the
    # sender's vertex order, which is fixed up to the order inside a piece (no id repeats in a piece).
    received = [[dict() for _ in vertices] for vertices in per_worker]
    for sender in range(workers):
        vertices = per_worker[sender]
        for piece in piece_lists[sender]:
            for i in piece:
                v = vertices[i]
                for key, dest in v.targets:
                    index = receiver[dest].get(key)
                    if index is not None:
                        received[dest][index][v.id] = (v.new, v.wid)

    files_out = []
    for w, vertices in enumerate(per_worker):
        pieces = []
        for piece in piece_lists[w]:
            pieces.append((vertices[piece[0]].new,
                           [round2_line(vertices[i], w, received[w][i]) for i in piece]))
        files_out.append(dict(pieces))
    master = ["Splitting in/out-superblock edges ...",
              "In/out-superblock edges split",
              "============= Superstep 1: BFS blk-relabeling =============",
              "=============  Superstep 2: broadcast own new_blk_id =============",
              '============= Superstep 3: collect "new_blk_id"s =============']
    return files_out, {"master": master, "workers": worker_lines}


# ---------------------------------------------------------------- output


def write_expected(files_out, out_dir, sub_dir, stdout_name, stdout):
    target = os.path.join(out_dir, sub_dir)
    os.makedirs(target, exist_ok=True)
    for w, blocks in enumerate(files_out):
        with open(os.path.join(target, "part_%d" % w), "wb") as fh:
            for key in sorted(blocks):
                fh.write("".join(sorted(blocks[key])).encode("latin-1"))
    with open(os.path.join(out_dir, stdout_name), "w") as fh:
        json.dump(stdout, fh, indent=1)


def main(argv):
    parser = argparse.ArgumentParser(description="Independent model of the partitioning job.")
    sub = parser.add_subparsers(dest="round", required=True)
    r1 = sub.add_parser("round1")
    r1.add_argument("--input", required=True, help="local directory holding the round-1 input files")
    r1.add_argument("--cluster-dir", default="/OL_STR_input", help="its cluster path, as the loaded lines show it")
    r1.add_argument("--workers", type=int, required=True)
    r1.add_argument("--seed", type=int, required=True)
    r1.add_argument("--out", required=True)
    r2 = sub.add_parser("round2")
    r2.add_argument("--parted", required=True, help="local directory holding the actual round-1 part files")
    r2.add_argument("--cluster-dir", default="/OL_STR_parted")
    r2.add_argument("--workers", type=int, required=True)
    r2.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    gc.disable()  # millions of small, acyclic objects: collection passes would dominate the run time
    if args.workers < 1:
        parser.error("--workers must be at least 1")
    try:
        if args.round == "round1":
            files_out, stdout = model_round1(args.input, args.workers, args.seed, args.cluster_dir)
            write_expected(files_out, args.out, "OL_STR_parted", "stdout_round1.json", stdout)
        else:
            files_out, stdout = model_round2(args.parted, args.workers, args.cluster_dir)
            write_expected(files_out, args.out, "OL_STR_rnd2", "stdout_round2.json", stdout)
    except Undefined as why:
        print("expectation undefined: %s" % why, file=sys.stderr)
        return EXIT_UNDEFINED
    except JobFails as why:
        print("the job must fail: %s" % why, file=sys.stderr)
        return EXIT_JOB_FAILS
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
