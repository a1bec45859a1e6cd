#!/usr/bin/env python3
"""Profiles one run of the whole job: `perf record -g` on mpiexec.mpich, which follows the workers,
with GNU time in every worker, on a cluster root that holds OL_STR_input. Prints the wall time,
the workers' CPU time and its kernel share (as each worker process accounts it), and, over the
perf samples of the worker processes weighted by their period as perf report weighs them: the
kernel's share, the share inside the MPI libraries (MPICH and UCX: libmpich, libucp, libuct,
libucs, where a worker that waits for a partner spins), the job's own code and the other
libraries, and the top symbols by self samples.

  profile_job.py --root CLUSTER_ROOT [--workers 4] [--build BUILD] [--top 25] [--keep PERF_DATA]

Installs what it needs (GNU time, perf) and builds the job first. The root's earlier outputs are
removed before the run, untimed, so that the directory check deletes nothing. perf wants a core
beside the workers' own: with no more cores than workers the tool says so, as the waits inside
MPI then come out too long.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

import job_runs

PACKAGES = ("time", "linux-perf")
MPI_LIBRARIES = ("libmpich", "libucp", "libuct", "libucs")
# The lowest address of the kernel's half of a 64-bit address space.
KERNEL_SPACE = 1 << 63
# perf script -F comm,pid,tid,period,ip,sym,dso: the command may hold blanks, the symbol too.
SAMPLE = re.compile(r"^\s*(.*?)\s+(\d+)/\d+\s+(\d+)\s+([0-9a-f]+)\s+(.*?)\s+\(([^()]*)\)$")

Profile = collections.namedtuple("Profile", "samples worker_samples shares objects symbols")


def kind_of(ip, dso, job_name):
    if ip >= KERNEL_SPACE:
        return "kernel"
    name = os.path.basename(dso)
    if name.startswith(MPI_LIBRARIES):
        return "mpi"
    return "job" if name == job_name else "other"


def profile(lines, job_name):
    """The figures of `perf script` lines: the samples counted, those of the job's processes (the
    processes that ran job_name, all their threads), and over the latter, by period: the share of
    each kind (kernel, mpi, job, other), of each other object, and the symbols with their objects
    in descending order of their share."""
    parsed = []
    workers = set()
    for line in lines:
        match = SAMPLE.match(line)
        if not match:
            continue
        comm, pid, period, ip, sym, dso = match.groups()
        parsed.append((int(pid), int(period), int(ip, 16), sym, dso))
        if comm == job_name:
            workers.add(int(pid))
    total = 0
    kinds = collections.Counter()
    objects = collections.Counter()
    symbols = collections.Counter()
    worker_samples = 0
    for pid, period, ip, sym, dso in parsed:
        if pid not in workers:
            continue
        worker_samples += 1
        total += period
        kind = kind_of(ip, dso, job_name)
        kinds[kind] += period
        if kind == "other":
            objects[os.path.basename(dso)] += period
        symbols[(sym, os.path.basename(dso) if kind != "kernel" else "kernel")] += period

    def shares(counter):
        return [(key, 100.0 * value / total) for key, value in counter.most_common()] if total else []

    return Profile(len(parsed), worker_samples, dict(shares(kinds)), shares(objects), shares(symbols))


def print_profile(p, top):
    print("perf samples: %d, of which the workers' %d" % (p.samples, p.worker_samples))
    print("share of the workers' samples, by period:")
    print("  kernel: %.1f %%" % p.shares.get("kernel", 0.0))
    print("  inside MPI (%s): %.1f %%" % (", ".join(MPI_LIBRARIES), p.shares.get("mpi", 0.0)))
    print("  the job's own code: %.1f %%" % p.shares.get("job", 0.0))
    print("  other libraries: %.1f %% (%s)" % (p.shares.get("other", 0.0),
                                             ", ".join("%s %.1f %%" % o for o in p.objects[:5])))
    print("top %d symbols by self samples of the workers:" % top)
    print("| % | symbol | object |")
    print("|---|---|---|")
    for (sym, obj), share in p.symbols[:top]:
        print("| %.2f | %s | %s |" % (share, sym.replace("|", "\\|"), obj))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True, help="the cluster root holding OL_STR_input")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--build", default=os.path.join(job_runs.ROOT, "build"))
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--keep", help="keep perf's data in this file")
    args = parser.parse_args()

    if not job_runs.install_packages(PACKAGES):
        print("profile_job: could not install the missing packages", file=sys.stderr)
    if not shutil.which("perf"):
        job_runs.fail("perf is missing (Debian package linux-perf)")
    if not os.path.exists(job_runs.GNU_TIME):
        job_runs.fail("GNU time is missing (Debian package time)")
    build = os.path.abspath(args.build)
    job_runs.configure(build)
    job_runs.build_targets(build, ["partition_job"])
    root = os.path.abspath(args.root)
    job_runs.check_cluster_root(root)
    job = job_runs.job_program(build)

    work = tempfile.mkdtemp(prefix="profile-job-")
    try:
        data = os.path.abspath(args.keep) if args.keep else os.path.join(work, "perf.data")
        job_runs.remove_outputs(root)
        wall, _, accounts = job_runs.run_accounted(["perf", "record", "-g", "-q", "-o", data, "--"] +
                                                   job_runs.launch(args.workers), [job], args.workers, work,
                                                   job_runs.job_env(root))
        script = subprocess.run(["perf", "script", "-i", data, "-G", "-F", "comm,pid,tid,period,ip,sym,dso"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        if script.returncode != 0:
            job_runs.fail("perf script failed: %s" % script.stderr[-2000:])
    finally:
        shutil.rmtree(work)

    user, system = job_runs.cpu_seconds(accounts)
    print("profile of the job: %d workers on %s, perf record -g on %s" % (args.workers, root, job_runs.LAUNCHER))
    print(job_runs.FRESH_NAMESPACE)
    print("wall time: %.2f s" % wall)
    cores = len(os.sched_getaffinity(0))
    if cores <= args.workers:
        # Workers that spin while they wait keep their cores; perf's writer then takes turns with them.
        print("only %d cores for %d workers and perf: the waits inside MPI and the wall time come out too long"
              % (cores, args.workers))
    print("CPU time of the workers (GNU time of each): %.2f s, of which kernel %.2f s: %.1f %%"
          % (user + system, system, 100 * job_runs.kernel_share(accounts)))
    print_profile(profile(script.stdout.splitlines(), os.path.basename(job)), args.top)
    if args.keep:
        print("perf data: %s" % data)


if __name__ == "__main__":
    main()
