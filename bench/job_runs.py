"""Runs of the whole job for the measuring tools of this folder: packages and build, the launcher,
each process's own account of its CPU time and peak memory, and a namespace without earlier
outputs for every timed run."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GNU_TIME = "/usr/bin/time"
LAUNCHER = "mpiexec.mpich"
INPUT_DIR = "OL_STR_input"
OUTPUT_DIRS = ("OL_STR_parted", "OL_STR_rnd2")
FRESH_NAMESPACE = ("every job run starts on a namespace without earlier outputs "
                   "(removed before the run, untimed)")


def fail(message):
    sys.exit("%s: %s" % (os.path.splitext(os.path.basename(sys.argv[0]))[0], message))


def run_checked(cmd):
    """Runs a preparation step, its output on stderr."""
    if subprocess.run(cmd, stdout=sys.stderr).returncode != 0:
        fail("failed: " + " ".join(cmd))


def run_timed(cmd, env=None):
    start = time.perf_counter()
    proc = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        fail("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd), proc.stderr[-2000:]))
    return elapsed, proc.stdout


def run_accounted(launch, program, processes, work, env=None):
    """Runs program under GNU time in each of its processes, behind launch (a launcher with its
    options, or nothing). Returns the wall time, the standard output and, per process, the peak
    resident KiB and the user and system CPU seconds."""
    fd, accounts = tempfile.mkstemp(dir=work, prefix="rusage-")
    os.close(fd)
    # Each process appends its one line with one write, so that the lines do not interleave as
    # they do on a shared standard error.
    elapsed, out = run_timed(launch + [GNU_TIME, "-a", "-o", accounts, "-f", "RUSAGE %M %U %S"] + program, env)
    with open(accounts) as f:
        records = re.findall(r"^RUSAGE (\d+) ([0-9.]+) ([0-9.]+)$", f.read(), re.M)
    os.remove(accounts)
    if len(records) != processes:
        fail("GNU time accounted for %d processes, not %d: %s" % (len(records), processes, " ".join(program)))
    return elapsed, out, [(int(k), float(u), float(s)) for k, u, s in records]


def peak_kib(accounts):
    return [a[0] for a in accounts]


def cpu_seconds(accounts):
    """User and system CPU seconds, summed over the processes."""
    return sum(a[1] for a in accounts), sum(a[2] for a in accounts)


def kernel_share(accounts):
    """System over user + system CPU time, summed over the processes."""
    user, system = cpu_seconds(accounts)
    return system / (user + system) if user + system > 0 else 0.0


def install_packages(packages):
    """Installs the Debian packages that are missing, output on stderr; False when that failed."""
    return subprocess.run([os.path.join(ROOT, "scripts", "install_deps.sh")] + list(packages),
                          stdout=sys.stderr).returncode == 0


def configure(build):
    command = ["cmake", "-S", ROOT, "-B", build]
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        command.append("-DCMAKE_BUILD_TYPE=Release")
    run_checked(command)


def build_targets(build, targets):
    run_checked(["cmake", "--build", build, "-j", str(min(os.cpu_count() or 1, 8)), "--target"] + list(targets))


def job_program(build):
    return os.path.join(build, "run", "partition_job")


def launch(workers):
    return [LAUNCHER, "-n", str(workers)]


def job_env(root):
    return dict(os.environ, CLUSTER_FS_ROOT=root)


def check_cluster_root(root):
    if not os.path.isdir(os.path.join(root, INPUT_DIR)):
        fail("no input directory %s in the cluster root %s" % (INPUT_DIR, root))


def output_bytes(root):
    """The bytes of both rounds' output files in the cluster root."""
    return sum(os.path.getsize(os.path.join(root, d, f)) for d in OUTPUT_DIRS for f in os.listdir(os.path.join(root, d)))


def remove_outputs(root):
    """Removes both rounds' outputs from the cluster root, so that the job's directory check has
    nothing to delete."""
    for d in OUTPUT_DIRS:
        path = os.path.join(root, d)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
