#!/usr/bin/env python3
"""Convert public spatial graphs into the round-1 input format, and check the result.

Round-1 input line: the vertex id, a blank, x, a blank, y,
a TAB, then pairs of neighbour id and edge weight, every token after the TAB
separated by one blank:

    7 0.25 3.5<TAB>8 1.0 12 2.5

Standard library only.  Usage:

    convert_graph.py dimacs9 GRAPH.gr[.gz] COORDS.co[.gz] OUTDIR [--parts=N] [--gzip]
    convert_graph.py metis   GRAPH.graph  COORDS.xyz      OUTDIR [--parts=N] [--gzip]
    convert_graph.py scotch  GRAPH.grf[.gz] COORDS.xyz[.gz] OUTDIR [--parts=N] [--gzip]
    convert_graph.py check   OUTDIR

Source formats:

  dimacs9  9th DIMACS Implementation Challenge (shortest paths).  GRAPH has
           "p sp n m" and arc lines "a u v w" (ids 1..n, integer weights);
           COORDS has "v id x y" lines.  Comment lines start with "c".
  metis    10th DIMACS Implementation Challenge / METIS graph file: comment
           lines start with "%", header "n m [fmt [ncon]]", then line i (i from
           1) lists the neighbours of vertex i.  COORDS (the ".xyz" file of the
           same challenge) holds one line "x y [z]" per vertex, in vertex order.
  scotch   Scotch source graph (".grf"): version "0", "vertnbr arcnbr",
           "baseval flags", then per vertex [label] [load] degree
           ([edge load] neighbour)*.  COORDS (".xyz"): dimension, count, then
           "label x y [z]" lines.

Conversion rules (the same for every format):

  * vertex ids are the source's own ids (DIMACS9: as in the file; METIS: the
    1-based line number; Scotch: the label if labels are present, else
    baseval + index);
  * x and y are copied verbatim as the text tokens of the source coordinate
    file; a z column, when present, is dropped;
  * weights: the source's edge weight text when the source has weights;
    otherwise the Euclidean length between the two end points, computed in
    double precision from x and y and written with Python's repr (shortest
    text that reads back as the same double);
  * each vertex lists its neighbours in source order; the adjacency is then
    made symmetric as a multiset: whenever u lists v k times and v lists u
    fewer than k times, the missing copies of "u w" are appended to v's
    list, with the weight of u's entry.  Nothing else is removed or merged
    (repeated arcs and self-loops of the source are kept as listed);
  * vertices are written in ascending id order and cut into N contiguous
    files part_0 .. part_{N-1} whose vertex counts differ by at most one;
    with --gzip each part is written gzip-compressed as part_K.gz (gzip
    header time stamp 0, so reruns give identical bytes).
"""

import bz2
import collections
import gzip
import math
import os
import sys

INT32_MAX = 2147483647


def open_text(path):
    if path.endswith(".gz"):
        return gzip.open(path, "rt", encoding="ascii")
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="ascii")
    return open(path, "r", encoding="ascii")


def die(msg):
    sys.stderr.write("convert_graph.py: " + msg + "\n")
    sys.exit(1)


class Graph:
    """ids in source order, coordinate texts, adjacency lists of (id, weight text)."""

    def __init__(self):
        self.order = []
        self.coords = {}
        self.adj = {}
        self.weighted = False
        self.source_entries = 0

    def add_vertex(self, vid):
        if vid in self.adj:
            die("vertex %d defined twice" % vid)
        self.order.append(vid)
        self.adj[vid] = []


def check_float(text, what):
    try:
        value = float(text)
    except ValueError:
        die("%s: %r is not a number" % (what, text))
    if not math.isfinite(value):
        die("%s: %r is not finite" % (what, text))
    return value


def read_dimacs9(gr_path, co_path):
    g = Graph()
    g.weighted = True
    n = m = None
    arcs = []
    with open_text(gr_path) as f:
        for line in f:
            t = line.split()
            if not t or t[0] == "c":
                continue
            if t[0] == "p":
                if len(t) != 4 or t[1] != "sp":
                    die("bad problem line %r" % line)
                n, m = int(t[2]), int(t[3])
            elif t[0] == "a":
                if len(t) != 4:
                    die("bad arc line %r" % line)
                int(t[3])  # weights are integers in this format
                arcs.append((int(t[1]), int(t[2]), t[3]))
            else:
                die("unknown line %r" % line)
    if n is None or len(arcs) != m:
        die("problem line says %s arcs, file has %d" % (m, len(arcs)))
    coords = {}
    with open_text(co_path) as f:
        for line in f:
            t = line.split()
            if not t or t[0] in ("c", "p"):
                continue
            if t[0] != "v" or len(t) != 4:
                die("bad coordinate line %r" % line)
            vid = int(t[1])
            if vid in coords:
                die("coordinates of %d given twice" % vid)
            coords[vid] = (t[2], t[3])
    if sorted(coords) != list(range(1, n + 1)):
        die("coordinate file does not cover ids 1..%d exactly" % n)
    for vid in range(1, n + 1):
        g.add_vertex(vid)
        g.coords[vid] = coords[vid]
    for u, v, w in arcs:
        if u not in g.adj or v not in g.adj:
            die("arc %d -> %d names an unknown vertex" % (u, v))
        g.adj[u].append((v, w))
    g.source_entries = len(arcs)
    return g


def read_metis(graph_path, xyz_path):
    g = Graph()
    with open_text(graph_path) as f:
        lines = [l for l in f if not l.startswith("%")]
    head = lines[0].split()
    n, m = int(head[0]), int(head[1])
    fmt = head[2] if len(head) > 2 else "0"
    if fmt.strip("0") != "":
        die("METIS files with weights (fmt %s) are not handled" % fmt)
    body = lines[1:]
    # trailing empty lines after the n vertex lines are not vertices
    while len(body) > n and body[-1].strip() == "":
        body.pop()
    if len(body) != n:
        die("header says %d vertices, file has %d vertex lines" % (n, len(body)))
    with open_text(xyz_path) as f:
        xyz = [l.split() for l in f if l.strip()]
    if len(xyz) != n:
        die("coordinate file has %d lines for %d vertices" % (len(xyz), n))
    for i in range(1, n + 1):
        g.add_vertex(i)
        t = xyz[i - 1]
        if len(t) < 2:
            die("coordinate line %d has fewer than two numbers" % i)
        g.coords[i] = (t[0], t[1])
    entries = 0
    for i, line in enumerate(body, 1):
        for tok in line.split():
            v = int(tok)
            if not 1 <= v <= n:
                die("vertex %d lists unknown neighbour %d" % (i, v))
            g.adj[i].append((v, None))
            entries += 1
    if entries != 2 * m:
        die("header says %d edges, file has %d adjacency entries" % (m, entries))
    g.source_entries = entries
    return g


def read_scotch(grf_path, xyz_path):
    g = Graph()
    with open_text(grf_path) as f:
        tok = f.read().split()
    if tok[0] != "0":
        die("not a Scotch graph file (version %r)" % tok[0])
    n, arcs, base, flags = int(tok[1]), int(tok[2]), int(tok[3]), tok[4].zfill(3)
    has_label, has_eload, has_vload = flags[0] != "0", flags[1] != "0", flags[2] != "0"
    g.weighted = has_eload
    p = 5
    lists = []
    for k in range(n):
        label = base + k
        if has_label:
            label = int(tok[p])
            p += 1
        if has_vload:
            p += 1
        degree = int(tok[p])
        p += 1
        nbrs = []
        for _ in range(degree):
            w = None
            if has_eload:
                w = tok[p]
                p += 1
            nbrs.append((int(tok[p]), w))
            p += 1
        g.add_vertex(label)
        lists.append((label, nbrs))
    if p != len(tok):
        die("graph file has %d unread tokens" % (len(tok) - p))
    entries = sum(len(nb) for _, nb in lists)
    if entries != arcs:
        die("header says %d arcs, file has %d" % (arcs, entries))
    with open_text(xyz_path) as f:
        xt = f.read().split()
    dim, count = int(xt[0]), int(xt[1])
    if dim < 2:
        die("geometry of dimension %d has no (x, y)" % dim)
    if len(xt) != 2 + count * (dim + 1):
        die("geometry file has %d tokens, expected %d" % (len(xt), 2 + count * (dim + 1)))
    coords = {}
    for k in range(count):
        q = 2 + k * (dim + 1)
        coords[int(xt[q])] = (xt[q + 1], xt[q + 2])
    for label, nbrs in lists:
        if label not in coords:
            die("vertex %d has no coordinates" % label)
        g.coords[label] = coords[label]
        for v, w in nbrs:
            if v not in g.adj:
                die("vertex %d lists unknown neighbour %d" % (label, v))
            g.adj[label].append((v, w))
    g.source_entries = entries
    return g


def finish(g):
    """Fill in Euclidean weights where the source has none, then symmetrise."""
    xy = {}
    for vid, (xs, ys) in g.coords.items():
        xy[vid] = (check_float(xs, "x of %d" % vid), check_float(ys, "y of %d" % vid))
    if not g.weighted:
        for u in g.order:
            xu, yu = xy[u]
            g.adj[u] = [(v, repr(math.hypot(xy[v][0] - xu, xy[v][1] - yu))) for v, _ in g.adj[u]]
    count = collections.Counter()
    for u in g.order:
        for v, _ in g.adj[u]:
            count[(u, v)] += 1
    original = {u: list(g.adj[u]) for u in g.order}
    added = 0
    for u in g.order:
        for v, w in original[u]:
            if u != v and count[(v, u)] < count[(u, v)]:
                g.adj[v].append((u, w))
                count[(v, u)] += 1
                added += 1
    return added


def write_parts(g, outdir, parts, use_gzip):
    os.makedirs(outdir, exist_ok=True)
    ids = sorted(g.order)
    for vid in ids:
        if not -INT32_MAX <= vid <= INT32_MAX:
            die("id %d does not fit the job's 32-bit ids" % vid)
    n = len(ids)
    start = 0
    for k in range(parts):
        size = n // parts + (1 if k < n % parts else 0)
        chunk = ids[start:start + size]
        start += size
        lines = []
        for vid in chunk:
            xs, ys = g.coords[vid]
            tail = " ".join("%d %s" % (v, w) for v, w in g.adj[vid])
            lines.append("%d %s %s\t%s\n" % (vid, xs, ys, tail))
        data = "".join(lines).encode("ascii")
        name = os.path.join(outdir, "part_%d" % k)
        if use_gzip:
            with open(name + ".gz", "wb") as raw:
                with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as z:
                    z.write(data)
        else:
            with open(name, "wb") as f:
                f.write(data)


def check(outdir):
    """Re-read the written parts as the job would cut them and print counts."""
    names = sorted((f for f in os.listdir(outdir) if f.startswith("part_")),
                   key=lambda f: int(f.split("_")[1].split(".")[0]))
    if not names:
        die("no part files in %s" % outdir)
    adj = {}
    xs, ys = [], []
    weights = []
    raw_bytes = 0
    per_part = []
    for name in names:
        path = os.path.join(outdir, name)
        opener = gzip.open if name.endswith(".gz") else open
        with opener(path, "rb") as f:
            data = f.read()
        raw_bytes += len(data)
        text = data.decode("ascii")
        if not text.endswith("\n"):
            die("%s does not end with a newline" % name)
        lines = text[:-1].split("\n")
        per_part.append((name, len(lines), len(data), os.path.getsize(path)))
        for lineno, line in enumerate(lines, 1):
            where = "%s:%d" % (name, lineno)
            if "\r" in line:
                die("%s: carriage return" % where)
            if line.count("\t") != 1:
                die("%s: expected exactly one TAB" % where)
            head, tail = line.split("\t")
            h = head.split(" ")
            if len(h) != 3:
                die("%s: head is not 'id x y'" % where)
            vid = int(h[0])
            if not -INT32_MAX <= vid <= INT32_MAX:
                die("%s: id out of 32-bit range" % where)
            if vid in adj:
                die("%s: id %d repeated" % (where, vid))
            xs.append(check_float(h[1], where + " x"))
            ys.append(check_float(h[2], where + " y"))
            t = tail.split(" ") if tail else []
            if len(t) % 2:
                die("%s: odd number of tokens after the TAB" % where)
            nb = []
            for i in range(0, len(t), 2):
                nb.append(int(t[i]))
                weights.append(check_float(t[i + 1], where + " weight"))
            adj[vid] = nb
    count = collections.Counter()
    for u, nb in adj.items():
        for v in nb:
            if v not in adj:
                die("vertex %d lists %d, which has no line" % (u, v))
            count[(u, v)] += 1
    asym = sum(1 for (u, v), c in count.items() if count[(v, u)] != c)
    if asym:
        die("%d neighbour pairs are not symmetric" % asym)
    entries = sum(count.values())
    pairs = {(min(u, v), max(u, v)) for (u, v) in count if u != v}
    repeated = sum(c - 1 for c in count.values() if c > 1)
    loops = sum(c for (u, v), c in count.items() if u == v)
    degrees = [len(nb) for nb in adj.values()]
    print("directory        %s" % outdir)
    for name, nlines, nbytes, disk in per_part:
        print("  %-12s %8d vertices %10d bytes (%d on disk)" % (name, nlines, nbytes, disk))
    print("vertices         %d" % len(adj))
    print("id range         %d .. %d" % (min(adj), max(adj)))
    print("adjacency entries %d (symmetric)" % entries)
    print("undirected edges %d (distinct vertex pairs, self-loops excluded)" % len(pairs))
    print("repeated entries %d (entries beyond the first for the same ordered pair)" % repeated)
    print("self-loop entries %d" % loops)
    print("isolated vertices %d" % degrees.count(0))
    print("degree           min %d max %d" % (min(degrees), max(degrees)))
    print("x range          %r .. %r" % (min(xs), max(xs)))
    print("y range          %r .. %r" % (min(ys), max(ys)))
    print("weight range     %r .. %r (%d zero)" % (min(weights), max(weights), weights.count(0.0)))
    print("text bytes       %d" % raw_bytes)


def main(argv):
    if len(argv) >= 2 and argv[1] == "check" and len(argv) == 3:
        check(argv[2])
        return
    args = [a for a in argv[1:] if not a.startswith("--")]
    opts = [a for a in argv[1:] if a.startswith("--")]
    parts, use_gzip = 4, False
    for o in opts:
        if o == "--gzip":
            use_gzip = True
        elif o.startswith("--parts="):
            parts = int(o.split("=", 1)[1])
        else:
            die("unknown option %s" % o)
    if len(args) != 4 or args[0] not in ("dimacs9", "metis", "scotch"):
        sys.stderr.write(__doc__)
        sys.exit(2)
    kind, graph_path, coord_path, outdir = args
    reader = {"dimacs9": read_dimacs9, "metis": read_metis, "scotch": read_scotch}[kind]
    g = reader(graph_path, coord_path)
    added = finish(g)
    write_parts(g, outdir, parts, use_gzip)
    print("source           %d vertices, %d adjacency entries (%s weights)"
          % (len(g.order), g.source_entries, "source" if g.weighted else "Euclidean"))
    print("symmetrisation   %d entries added" % added)


if __name__ == "__main__":
    main(sys.argv)
