#!/usr/bin/env python3
"""Turns the MPI timeline logs of one run of the job (written by bench/mpi_timeline.c) into a
table of its steps: for every worker the seconds it was busy outside MPI and the seconds it spent
inside MPI calls, waiting or moving bytes. The rows are the job's MPI steps, from the entry of a
step's first call to the return of its last (the pairwise exchanges and the master's work inside a
collective step count as busy there), and the stretches of work between them. A worker whose
share of a stretch came late is the "last in" to the step after it, by so many seconds after the
first: the others wait that long inside the step's calls.

  timeline_report.py LOG_DIR
  timeline_report.py --run --root CLUSTER_ROOT --workers N [--build BUILD] [--logs LOG_DIR]

The second form builds the job and the shim, removes the root's earlier outputs (untimed), runs
the job once under the shim and reports that run. Entry times of different workers are compared,
as they can be for workers of one host (one monotonic clock).
"""

import argparse
import collections
import os
import re
import shutil
import tempfile

import job_runs

# One pairwise exchange: with every other worker in turn, two sends and two receives (the size,
# then the bytes); no call at all with one worker.
EXCHANGE = "exchange"
CALLS_PER_PARTNER = 4

# The job's MPI steps in order, each with the stretch of work that leads to it.
STEPS = (
    (None, "start-up", ("Init",)),
    ("run marker, round 1 directory check on the master", "round 1 check broadcast", ("Bcast", "Bcast")),
    ("input listing on the master", "input file lists", ("Scatter", "Scatterv")),
    ("load", "exchange by id", EXCHANGE),
    ("samples", "splits", ("Gather", "Gatherv", "Bcast", "Bcast", "Bcast", "Bcast")),
    ("block ids, block sizes", "greedy", ("Gather", "Gatherv", "Bcast", "Bcast")),
    ("neighbour tables", "neighbour exchange", EXCHANGE),
    ("neighbour phase 2, bins by block", "move by block", EXCHANGE),
    ("grouping by block, round 1 dump, round 2 directory check on the master", "round 2 check broadcast",
     ("Bcast", "Bcast")),
    ("round 2 load, split, BFS, final order", "offsets", ("Gather", "Gatherv", "Scatter", "Scatterv")),
    ("message addressing", "messages", EXCHANGE),
    ("message delivery, superstep 3, round 2 dump", "end of the run", ("Barrier",)),
    ("run marker release on the master", "shut-down", ("Finalize",)),
)
# Calls that mark no step; their time still counts as time inside MPI.
QUERIES = {"Comm_rank", "Comm_size"}
POINT_TO_POINT = {"Send", "Recv"}

Call = collections.namedtuple("Call", "name entry duration count bytes peer")
Log = collections.namedtuple("Log", "worker workers host calls")
# A row of one worker: its first call and the one after its last, and the times they span.
Span = collections.namedtuple("Span", "first end start stop")


class ReportError(Exception):
    pass


def read_log(path):
    with open(path) as f:
        lines = f.read().splitlines()
    header = re.fullmatch(r"# mpi_timeline worker (\d+) of (\d+) host (\S*) pid \d+", lines[0] if lines else "")
    if not header:
        raise ReportError("%s does not start with the shim's header line" % path)
    calls = []
    for number, line in enumerate(lines[1:], 2):
        fields = line.split()
        if len(fields) != 6:
            raise ReportError("line %d of %s is not NAME ENTRY DURATION COUNT BYTES PEER" % (number, path))
        calls.append(Call(fields[0], float(fields[1]), float(fields[2]), int(fields[3]), int(fields[4]),
                          int(fields[5])))
    if not calls or calls[-1].name != "Finalize":
        raise ReportError("%s ends before Finalize: the run did not finish" % path)
    return Log(int(header.group(1)), int(header.group(2)), header.group(3), calls)


def read_run(log_dir):
    """The logs of one run, by worker."""
    names = sorted(n for n in os.listdir(log_dir) if re.fullmatch(r"worker_\d+\.log", n))
    if not names:
        raise ReportError("no worker_N.log in %s" % log_dir)
    logs = {}
    for name in names:
        log = read_log(os.path.join(log_dir, name))
        if name != "worker_%d.log" % log.worker:
            raise ReportError("%s holds the log of worker %d" % (name, log.worker))
        logs[log.worker] = log
    workers = {log.workers for log in logs.values()}
    if len(workers) != 1 or sorted(logs) != list(range(workers.pop())):
        raise ReportError("the logs in %s are not those of the workers 0..N-1 of one run" % log_dir)
    return [logs[w] for w in sorted(logs)]


def exchange_partners(me, workers):
    """The partners of worker me in a pairwise exchange, in the order it meets them."""
    return [p for p in ((i + workers - me) % workers for i in range(workers)) if p != me]


def step_spans(log):
    """Each step's Span in the worker's calls; a step without calls (an exchange of one worker)
    takes the place where the next step begins."""
    calls = log.calls
    at = 0
    found = []
    for _, step, expected in STEPS:
        if expected == EXCHANGE:
            expected = [p for p in exchange_partners(log.worker, log.workers) for _ in range(CALLS_PER_PARTNER)]
        indices = []
        for want in expected:
            while at < len(calls) and calls[at].name in QUERIES:
                at += 1
            call = calls[at] if at < len(calls) else None
            if isinstance(want, int):
                fits = call is not None and call.name in POINT_TO_POINT and call.peer == want
                wanted = "a send or receive with worker %d" % want
            else:
                fits = call is not None and call.name == want
                wanted = want
            if not fits:
                met = "%s (call %d)" % (call.name, at + 1) if call else "the end of the log"
                raise ReportError("worker %d: step \"%s\" expects %s, the log has %s; the run does not follow "
                                  "the job's MPI steps" % (log.worker, step, wanted, met))
            indices.append(at)
            at += 1
        found.append(indices)
    spans = [None] * len(found)
    for i in reversed(range(len(found))):
        if found[i]:
            last = calls[found[i][-1]]
            spans[i] = Span(found[i][0], found[i][-1] + 1, calls[found[i][0]].entry, last.entry + last.duration)
        else:
            after = spans[i + 1]
            spans[i] = Span(after.first, after.first, after.start, after.start)
    return spans


def busy_and_mpi(log, first, end, start, stop):
    mpi = sum(c.duration for c in log.calls[first:end])
    # The clock's rounding may leave a step that is all MPI a hair below zero.
    return max(stop - start - mpi, 0.0), mpi


def describe(expected):
    if expected == EXCHANGE:
        return "pairwise Send/Recv"
    counts = collections.Counter(expected)
    return " ".join(name if counts[name] == 1 else "%d %s" % (counts[name], name) for name in dict.fromkeys(expected))


def table(logs):
    """The rows of the report: step, its MPI calls, busy and MPI seconds of every worker, last in."""
    spans = [step_spans(log) for log in logs]
    one_host = len({log.host for log in logs}) == 1
    rows = []
    totals = [[0.0, 0.0] for _ in logs]

    def add(label, calls, per_worker, last_in):
        cells = []
        for w, (busy, mpi) in enumerate(per_worker):
            totals[w][0] += busy
            totals[w][1] += mpi
            cells += ["%.3f" % busy, "%.3f" % mpi]
        rows.append([label, calls] + cells + [last_in])

    for i, (work, step, expected) in enumerate(STEPS):
        if work is not None:
            add(work, "-", [busy_and_mpi(log, s[i - 1].end, s[i].first, s[i - 1].stop, s[i].start)
                            for log, s in zip(logs, spans)], "")
        present = [s[i].end > s[i].first for s in spans]
        last_in = "-"
        if one_host and len(logs) > 1 and all(present):
            entries = [s[i].start for s in spans]
            late = max(range(len(logs)), key=lambda w: entries[w])
            last_in = "w%d +%.3f" % (late, entries[late] - min(entries))
        add(step, describe(expected) if any(present) else "none",
            [busy_and_mpi(log, s[i].first, s[i].end, s[i].start, s[i].stop) for log, s in zip(logs, spans)], last_in)
    rows.append(["total", ""] + [x for busy, mpi in totals for x in ("%.3f" % busy, "%.3f" % mpi)] + [""])
    return rows, totals, one_host


def report(logs, source):
    rows, totals, one_host = table(logs)
    begin = min(log.calls[0].entry for log in logs)
    end = max(log.calls[-1].entry + log.calls[-1].duration for log in logs)
    print("MPI timeline of %d worker%s (%s): %.3f s from the first worker's Init to the last one's Finalize"
          % (len(logs), "" if len(logs) == 1 else "s", source, end - begin))
    print("seconds of each worker: busy outside MPI, and inside MPI calls; last in: the worker that entered "
          "the step last, and how long after the first")
    header = ["step", "MPI calls"] + [x for w in range(len(logs)) for x in ("w%d busy" % w, "w%d MPI" % w)] + ["last in"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print("inside MPI: " + ", ".join("w%d %.1f %%" % (w, 100 * mpi / (busy + mpi) if busy + mpi > 0 else 0)
                                     for w, (busy, mpi) in enumerate(totals)))
    if len(logs) == 1:
        print("one worker: the exchanges make no MPI calls, so the work after each is counted in the stretch before it")
    if not one_host:
        print("workers on several hosts: their entry times are not compared")


def run_under_shim(args, logs):
    """Runs the job once under the shim on a root without earlier outputs, its logs in `logs`."""
    build = os.path.abspath(args.build)
    job_runs.configure(build)
    job_runs.build_targets(build, ["partition_job", "mpi_timeline"])
    shim = os.path.join(build, "bench", "mpi_timeline.so")
    if not os.path.exists(shim):
        job_runs.fail("missing the shim %s (built only where mpicc.mpich is installed)" % shim)
    root = os.path.abspath(args.root)
    job_runs.check_cluster_root(root)
    job_runs.remove_outputs(root)
    print(job_runs.FRESH_NAMESPACE)
    elapsed, _ = job_runs.run_timed([job_runs.LAUNCHER, "-genv", "LD_PRELOAD", shim, "-genv", "MPI_TIMELINE_DIR", logs,
                                     "-n", str(args.workers), job_runs.job_program(build)], job_runs.job_env(root))
    print("job under the shim: %.2f s wall, mpiexec.mpich from start to exit" % elapsed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("log_dir", nargs="?", help="the logs of one run")
    parser.add_argument("--run", action="store_true", help="run the job under the shim first")
    parser.add_argument("--root", help="with --run: the cluster root holding OL_STR_input")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--build", default=os.path.join(job_runs.ROOT, "build"))
    parser.add_argument("--logs", help="with --run: keep the logs in this (new or empty) folder")
    args = parser.parse_args()
    if args.run == bool(args.log_dir) or (args.run and not args.root):
        parser.error("give either LOG_DIR or --run --root CLUSTER_ROOT")
    log_dir = args.log_dir
    if args.run:
        log_dir = os.path.abspath(args.logs) if args.logs else tempfile.mkdtemp(prefix="mpi-timeline-")
        os.makedirs(log_dir, exist_ok=True)
        if os.listdir(log_dir):
            job_runs.fail("the log folder %s is not empty" % log_dir)
    try:
        if args.run:
            run_under_shim(args, log_dir)
        report(read_run(log_dir), log_dir if not args.run or args.logs else "the run above")
    except (ReportError, OSError) as e:
        job_runs.fail(str(e))
    finally:
        if args.run and not args.logs:
            shutil.rmtree(log_dir)


if __name__ == "__main__":
    main()
