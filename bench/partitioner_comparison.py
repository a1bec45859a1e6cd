#!/usr/bin/env python3
"""Runs the whole job beside the I/O floor and gpmetis and prints one table.

For each graph (generated ones of the given sizes, and usa-road-d-ny from the shared data) and
each worker count, the job runs several times in a fresh cluster root. Reported per row: the
wall time (median, min and max), the job's own phase lines (load, computation and dump) summed
per round, the peak resident memory of the largest worker and summed over the workers, that sum
per input vertex, the job's wall time over the I/O floor (reading the input once and writing as
many bytes as both outputs hold, through the page cache) and over gpmetis partitioning the same
graph into 16 parts, and the parallel efficiency against one worker.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def run_timed(cmd, env=None):
    start = time.perf_counter()
    proc = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd), proc.stderr[-2000:]))
    return elapsed, proc.stdout, proc.stderr


def peak_kib(stderr):
    return [int(v) for v in re.findall(r"^MAXRSS (\d+)$", stderr, re.M)]


def dir_bytes(path):
    return sum(os.path.getsize(os.path.join(path, f)) for f in os.listdir(path))


def phase_sums(stdout):
    """Load + computation + dump seconds of round 1 and of round 2, from the master's lines."""
    rounds = []
    for label in ("Load Time", "Total Computational Time", "Dump Time"):
        values = [float(v) for v in re.findall(r"^%s : ([0-9.]+) seconds$" % label, stdout, re.M)]
        rounds.append(values)
    return [sum(r[i] for r in rounds) for i in range(2)]


def write_metis_from_input(input_dir, metis_path):
    """METIS graph file of a round-1 input directory: ids mapped to line numbers, repeated
    arcs and self loops dropped (METIS accepts neither)."""
    adjacency = {}
    for name in sorted(os.listdir(input_dir)):
        with open(os.path.join(input_dir, name)) as f:
            for line in f:
                head, _, tail = line.partition("\t")
                vid = int(head.split()[0])
                tokens = tail.split()
                adjacency[vid] = [int(t) for t in tokens[0::2]]
    index = {vid: i + 1 for i, vid in enumerate(adjacency)}
    rows = []
    edges = 0
    for vid, nbs in adjacency.items():
        seen = []
        for nb in nbs:
            j = index.get(nb)
            if j is not None and nb != vid and j not in seen:
                seen.append(j)
        edges += len(seen)
        rows.append(" ".join(map(str, seen)))
    with open(metis_path, "w") as f:
        f.write("%d %d\n" % (len(rows), edges // 2))
        f.write("\n".join(rows))
        f.write("\n")
    return len(rows)


def prepare_generated(build, work, vertices):
    name = "generated-%dM" % (vertices // 1000000) if vertices >= 1000000 else "generated-%d" % vertices
    root = os.path.join(work, name)
    input_dir = os.path.join(root, "OL_STR_input")
    os.makedirs(input_dir)
    metis = os.path.join(work, name + ".metis")
    subprocess.run([os.path.join(build, "tools", "generate_graph"), "--out", input_dir, "--vertices",
                    str(vertices), "--files", "8", "--seed", "11", "--metis", metis],
                   check=True, stdout=subprocess.DEVNULL)
    return name, root, metis, vertices


def prepare_shared(data, work, name):
    root = os.path.join(work, name)
    input_dir = os.path.join(root, "OL_STR_input")
    os.makedirs(input_dir)
    src = os.path.join(data, name)
    for f in sorted(os.listdir(src)):
        if f.endswith(".gz"):
            with gzip.open(os.path.join(src, f), "rb") as gz, open(os.path.join(input_dir, f[:-3]), "wb") as out:
                shutil.copyfileobj(gz, out)
        else:
            shutil.copy(os.path.join(src, f), input_dir)
    metis = os.path.join(work, name + ".metis")
    vertices = write_metis_from_input(input_dir, metis)
    return name, root, metis, vertices


def io_floor(root, runs):
    """Reads every input file once and writes as many bytes as both outputs, through the page cache."""
    input_dir = os.path.join(root, "OL_STR_input")
    out_bytes = dir_bytes(os.path.join(root, "OL_STR_parted")) + dir_bytes(os.path.join(root, "OL_STR_rnd2"))
    block = bytes(8 << 20)
    scratch = os.path.join(root, "floor_scratch")
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        for f in sorted(os.listdir(input_dir)):
            with open(os.path.join(input_dir, f), "rb", buffering=0) as src:
                while src.read(8 << 20):
                    pass
        with open(scratch, "wb", buffering=0) as dst:
            left = out_bytes
            while left > 0:
                n = min(left, len(block))
                dst.write(block[:n] if n < len(block) else block)
                left -= n
        times.append(time.perf_counter() - start)
        os.remove(scratch)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--sizes", default="2000000,8000000", help="vertex counts of generated graphs")
    parser.add_argument("--shared", default="usa-road-d-ny", help="graphs of the shared data, comma-separated")
    parser.add_argument("--data", default=os.path.join(ROOT, "..", "shared", "data"))
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None, help="scratch directory (default: a new one under /tmp)")
    args = parser.parse_args()

    job = os.path.join(args.build, "run", "partition_job")
    for tool in (job, shutil.which("gpmetis"), "/usr/bin/time"):
        if not tool or not os.path.exists(tool):
            sys.exit("missing %s (build the project; apt-get install metis time)" % tool)
    work = args.work or tempfile.mkdtemp(prefix="partitioner-bench-")
    graphs = [prepare_generated(args.build, work, int(s)) for s in args.sizes.split(",") if s]
    graphs += [prepare_shared(args.data, work, n) for n in args.shared.split(",") if n]
    workers = [int(w) for w in args.workers.split(",")]

    header = ("graph", "W", "wall s (min-max)", "round1 s", "round2 s", "peak MiB max", "peak MiB sum",
              "B/vertex", "job/floor", "job/gpmetis", "efficiency")
    rows = []
    for name, root, metis, vertices in graphs:
        metis_times, metis_peak = [], 0
        for _ in range(args.runs):
            t, _, err = run_timed(["/usr/bin/time", "-f", "MAXRSS %M", "gpmetis", metis, "16"])
            metis_times.append(t)
            metis_peak = max(metis_peak, max(peak_kib(err)))
        metis_wall = statistics.median(metis_times)
        env = dict(os.environ, CLUSTER_FS_ROOT=root)
        single = None
        floor = None
        for w in workers:
            walls, r1, r2, peaks = [], [], [], []
            for _ in range(args.runs):
                t, out, err = run_timed(["mpiexec.mpich", "-n", str(w), "/usr/bin/time", "-f", "MAXRSS %M", job], env)
                walls.append(t)
                p1, p2 = phase_sums(out)
                r1.append(p1)
                r2.append(p2)
                peaks.append(peak_kib(err))
            if floor is None:
                floor = io_floor(root, args.runs)
            wall = statistics.median(walls)
            if w == 1:
                single = wall
            peak = max(peaks, key=sum)
            rows.append((name, str(w), "%.2f (%.2f-%.2f)" % (wall, min(walls), max(walls)),
                         "%.2f" % statistics.median(r1), "%.2f" % statistics.median(r2),
                         "%.0f" % (max(peak) / 1024), "%.0f" % (sum(peak) / 1024),
                         "%.0f" % (sum(peak) * 1024 / vertices), "%.2f" % (wall / floor),
                         "%.2f" % (wall / metis_wall),
                         "%.2f" % (single / (w * wall)) if single else "-"))
            print("  done: %s W=%d %.2f s" % (name, w, wall), file=sys.stderr)
        rows.append((name, "gpmetis", "%.2f (%.2f-%.2f)" % (metis_wall, min(metis_times), max(metis_times)),
                     "-", "-", "%.0f" % (metis_peak / 1024), "%.0f" % (metis_peak / 1024),
                     "%.0f" % (metis_peak * 1024 / vertices), "%.2f" % (metis_wall / floor), "1.00", "-"))
        rows.append((name, "floor", "%.2f" % floor, "-", "-", "-", "-", "-", "1.00", "%.2f" % (floor / metis_wall), "-"))

    print("cores: %d; %d runs per row, medians" % (os.cpu_count(), args.runs))
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for r in rows:
        print("| " + " | ".join(r) + " |")
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
