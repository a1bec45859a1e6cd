#!/usr/bin/env python3
"""Runs the whole job beside the I/O floor, Zoltan's recursive coordinate bisection (RCB) and
gpmetis and prints one table.

For each graph (generated ones, and the real graphs of the repository's data folder) and each
worker count, the job (MPICH) and the Zoltan RCB driver (Open MPI, the same number of ranks,
16 parts) run in turn, job then RCB, several times, in a cluster root of the graph's own.
Reported per row: the wall time (median, min and max), the job's own phase lines (load,
computation and dump) summed per round, the peak resident memory of the largest process and
summed over the processes, that sum per input vertex, the wall time over the I/O floor (reading
the input once and writing as many bytes as both outputs hold, through the page cache), over
gpmetis partitioning the same graph into 16 parts and, paired run by run, over RCB on as many
ranks (the median of the per-pair ratios), the kernel's share of the CPU time (system over user
plus system time, as GNU time accounts each worker process, summed over the workers), the edge
cut of the 16 round-1 blocks (of the last run), and the parallel efficiency against one worker.

The job's wall time is that of mpiexec.mpich from start to exit; RCB's is the driver's own
read + partition time (it writes nothing, and Open MPI's start-up is left out); its edge cut
comes from one more, untimed run. As RCB's driver writes nothing, every timed job run starts on
a namespace without earlier outputs: they are removed before it, untimed. What deleting them
costs the job is measured once per graph, at the largest worker count: one more run on the
namespace as the last run left it, printed on a line of its own below the table, beside the
job's speed-up over one worker at each worker count.

Installs the Debian packages it needs and builds the job and the driver first. A quick look at
one lever: --graphs generated-8M --workers 4 --runs 3.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

from job_runs import (GNU_TIME, FRESH_NAMESPACE, ROOT, configure, build_targets, fail, install_packages, job_env,
                      job_program, kernel_share, launch, output_bytes, peak_kib, remove_outputs, run_accounted,
                      run_checked, run_timed)

PACKAGES = ("metis", "time", "libtrilinos-zoltan-dev", "openmpi-bin", "libopenmpi-dev")
PARTS = 16


def phase_sums(stdout):
    """Load + computation + dump seconds of round 1 and of round 2, from the master's lines."""
    rounds = []
    for label in ("Load Time", "Total Computational Time", "Dump Time"):
        values = [float(v) for v in re.findall(r"^%s : ([0-9.]+) seconds$" % label, stdout, re.M)]
        rounds.append(values)
    return [sum(r[i] for r in rounds) for i in range(2)]


def reported(pattern, text, what):
    match = re.search(pattern, text, re.M)
    if not match:
        fail("no %s in the output:\n%s" % (what, text[-2000:]))
    return match.group(1)


def job_edge_cut(parted_dir):
    """Edges between different round-1 blocks: the neighbour groups whose block differs from the
    line's, halved, since every edge is listed at both ends."""
    crossing = 0
    for name in os.listdir(parted_dir):
        with open(os.path.join(parted_dir, name), "rb") as f:
            for line in f:
                head, _, tail = line.partition(b"\t")
                block = head.split()[1]
                nb_blocks = tail.split()[2::4]
                crossing += len(nb_blocks) - nb_blocks.count(block)
    return crossing // 2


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


def generated_size(name):
    """Vertex count of a graph named generated-8M or generated-20000, None for other names."""
    match = re.fullmatch(r"generated-(\d+)(M?)", name)
    if not match:
        return None
    return int(match.group(1)) * (1000000 if match.group(2) else 1)


def prepare_generated(build, work, name, vertices):
    root = os.path.join(work, name)
    input_dir = os.path.join(root, "OL_STR_input")
    os.makedirs(input_dir)
    metis = os.path.join(work, name + ".metis")
    run_checked([os.path.join(build, "tools", "generate_graph"), "--out", input_dir, "--vertices", str(vertices),
                 "--files", "8", "--sparse-ids", "--seed", "11", "--metis", metis])
    return name, root, metis, vertices


def prepare_real(data, work, name):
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
    out_bytes = output_bytes(root)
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


def deletion_cost(job, env, root, name, workers, fresh_wall):
    """One more run on the namespace as the last run left it, so that the directory check deletes
    both outputs first: its line compares it with the median of the runs without them."""
    deleted = output_bytes(root)
    wall, _ = run_timed(launch(workers) + [job], env)
    return ("deleting a previous run's outputs (%s, %d workers, %.0f MB): %.2f s on a namespace holding them, "
            "%.2f s without (median), %+.2f s" % (name, workers, deleted / 1e6, wall, fresh_wall, wall - fresh_wall))


def driver_configured(build):
    """Whether the build found what the RCB driver's target needs."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        values = dict(line.rstrip("\n").split("=", 1) for line in f if re.match(r"^\w+:\w+=", line))
    keys = ("OPENMPI_CXX:FILEPATH", "ZOLTAN_INCLUDE_DIR:PATH", "ZOLTAN_LIBRARY:FILEPATH")
    return all(k in values and values[k] and not values[k].endswith("NOTFOUND") for k in keys)


def install_and_build(build):
    """Missing Debian packages, then the job, the generator and the RCB driver, output on stderr;
    what still misses afterwards is named by check_prerequisites."""
    if not install_packages(PACKAGES):
        print("partitioner_comparison: could not install the missing packages", file=sys.stderr)
    configure(build)
    targets = ["partition_job", "generate_graph"]
    if driver_configured(build):
        targets.append("zoltan_rcb")
    build_targets(build, targets)


def check_prerequisites(build, rcb, graphs, data):
    needs = [(job_program(build), "the job"),
             (os.path.join(build, "tools", "generate_graph"), "the graph generator"),
             (shutil.which("gpmetis"), "gpmetis (Debian package metis)"),
             (GNU_TIME, "GNU time (Debian package time)"),
             (shutil.which("mpirun.openmpi"), "mpirun.openmpi (Debian package openmpi-bin)"),
             (rcb, "the Zoltan RCB driver (built only where libtrilinos-zoltan-dev and mpicxx.openmpi are installed)")]
    for path, what in needs:
        if not path or not os.path.exists(path):
            fail("missing %s%s" % (what, ": " + path if path else ""))
    for name in graphs:
        if generated_size(name) is None and not os.path.isdir(os.path.join(data, name)):
            fail("missing graph %s: no folder %s (see --data)" % (name, os.path.join(data, name)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--graphs", default="generated-2M,generated-8M,usa-road-d-ny",
                        help="comma-separated: generated-<N>M or generated-<N> (N vertices), or a folder of --data")
    parser.add_argument("--data", default=os.path.join(ROOT, "data"), help="folder of the real graphs")
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None, help="scratch directory (default: a new one under /tmp)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    graph_names = [g for g in args.graphs.split(",") if g]
    workers = [int(w) for w in args.workers.split(",")]
    job = job_program(build)
    rcb = os.path.join(build, "bench", "zoltan_rcb")
    install_and_build(build)
    check_prerequisites(build, rcb, graph_names, args.data)
    openmpi = ["mpirun.openmpi", "--bind-to", "none", "--oversubscribe"]
    if os.geteuid() == 0:
        openmpi.append("--allow-run-as-root")

    work = args.work or tempfile.mkdtemp(prefix="partitioner-bench-")
    graphs = []
    for name in graph_names:
        size = generated_size(name)
        graphs.append(prepare_generated(build, work, name, size) if size else prepare_real(args.data, work, name))

    header = ("graph", "W", "wall s (min-max)", "round1 s", "round2 s", "peak MiB max", "peak MiB sum",
              "B/vertex", "job/floor", "job/gpmetis", "job/RCB", "kernel %", "edge cut", "efficiency")
    rows = []
    deletion_lines, speed_up_lines = [], []
    for name, root, metis, vertices in graphs:
        input_dir = os.path.join(root, "OL_STR_input")
        metis_times, metis_peak, metis_kernel = [], 0, []
        for _ in range(args.runs):
            t, out, accounts = run_accounted([], ["gpmetis", metis, str(PARTS)], 1, work)
            metis_times.append(t)
            metis_peak = max(metis_peak, max(peak_kib(accounts)))
            metis_kernel.append(kernel_share(accounts))
        metis_cut = reported(r"Edgecut: (\d+)", out, "gpmetis edge cut")
        metis_wall = statistics.median(metis_times)
        env = job_env(root)
        single = rcb_single = None
        speed_ups = []
        floor = None
        job_rows, rcb_rows = [], []
        for w in workers:
            walls, r1, r2, peaks, kernel = [], [], [], [], []
            rcb_times, rcb_peaks, rcb_kernel, ratios = [], [], [], []
            for _ in range(args.runs):
                remove_outputs(root)
                t, out, accounts = run_accounted(launch(w), [job], w, work, env)
                walls.append(t)
                p1, p2 = phase_sums(out)
                r1.append(p1)
                r2.append(p2)
                peaks.append(peak_kib(accounts))
                kernel.append(kernel_share(accounts))
                _, out, accounts = run_accounted(openmpi + ["-n", str(w)], [rcb, input_dir], w, work)
                rcb_time = float(reported(r"^Read \+ Partition Time : ([0-9.]+) seconds$", out, "RCB time"))
                rcb_times.append(rcb_time)
                rcb_peaks.append(peak_kib(accounts))
                rcb_kernel.append(kernel_share(accounts))
                ratios.append(t / rcb_time)
            cut = job_edge_cut(os.path.join(root, "OL_STR_parted"))
            _, out = run_timed(openmpi + ["-n", str(w), rcb, input_dir, "--cut"])
            rcb_cut = reported(r"^Edge Cut : (\d+)$", out, "RCB edge cut")
            if floor is None:
                floor = io_floor(root, args.runs)
            wall = statistics.median(walls)
            rcb_wall = statistics.median(rcb_times)
            if w == max(workers):
                deletion_lines.append(deletion_cost(job, env, root, name, w, wall))
            if w == 1:
                single, rcb_single = wall, rcb_wall
            elif single:
                speed_ups.append("%d workers %.2fx" % (w, single / wall))
            peak = max(peaks, key=sum)
            rcb_peak = max(rcb_peaks, key=sum)
            job_rows.append((name, str(w), "%.2f (%.2f-%.2f)" % (wall, min(walls), max(walls)),
                             "%.2f" % statistics.median(r1), "%.2f" % statistics.median(r2),
                             "%.0f" % (max(peak) / 1024), "%.0f" % (sum(peak) / 1024),
                             "%.0f" % (sum(peak) * 1024 / vertices), "%.2f" % (wall / floor),
                             "%.2f" % (wall / metis_wall), "%.2f" % statistics.median(ratios),
                             "%.0f" % (100 * statistics.median(kernel)), str(cut),
                             "%.2f" % (single / (w * wall)) if single else "-"))
            rcb_rows.append((name, "RCB %d" % w, "%.2f (%.2f-%.2f)" % (rcb_wall, min(rcb_times), max(rcb_times)),
                             "-", "-", "%.0f" % (max(rcb_peak) / 1024), "%.0f" % (sum(rcb_peak) / 1024),
                             "%.0f" % (sum(rcb_peak) * 1024 / vertices), "%.2f" % (rcb_wall / floor),
                             "%.2f" % (rcb_wall / metis_wall), "1.00", "%.0f" % (100 * statistics.median(rcb_kernel)),
                             rcb_cut, "%.2f" % (rcb_single / (w * rcb_wall)) if rcb_single else "-"))
            print("  done: %s W=%d job %.2f s, RCB %.2f s" % (name, w, wall, rcb_wall), file=sys.stderr)
        rows += job_rows + rcb_rows
        if speed_ups:
            speed_up_lines.append("speed-up of the job over 1 worker, %s: %s" % (name, ", ".join(speed_ups)))
        rows.append((name, "gpmetis", "%.2f (%.2f-%.2f)" % (metis_wall, min(metis_times), max(metis_times)),
                     "-", "-", "%.0f" % (metis_peak / 1024), "%.0f" % (metis_peak / 1024),
                     "%.0f" % (metis_peak * 1024 / vertices), "%.2f" % (metis_wall / floor), "1.00", "-",
                     "%.0f" % (100 * statistics.median(metis_kernel)), metis_cut, "-"))
        rows.append((name, "floor", "%.2f" % floor, "-", "-", "-", "-", "-", "1.00", "%.2f" % (floor / metis_wall),
                     "-", "-", "-", "-"))

    print("cores: %d; %d runs per row, medians; RCB rows: the driver's own read + partition time" %
          (os.cpu_count(), args.runs))
    print(FRESH_NAMESPACE + "; RCB's driver writes nothing")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for r in rows:
        print("| " + " | ".join(r) + " |")
    for line in speed_up_lines + deletion_lines:
        print(line)
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
