#!/usr/bin/env python3
"""Runs of the job that meet the run marker of another run on the same cluster root.

  run_marker_case.py --mpiexec M --job PARTITION_JOB --generator GENERATE_GRAPH --checker CHECK_RUN
                     --input-dir CLUSTER_DIR --workers N (--second-run | --planted dead|reused|other-host)

--second-run: a run on a generated graph of 1,000,000 vertices is held still (its workers stopped)
once its marker exists; a second run on the same root must then exit 1 on every worker, naming the
marker and the first run's process, and change nothing; the first run then completes, passes the
whole-run checker and leaves no marker.
--planted: a marker is left in the root before the run by a process of this host that is gone
(dead), by a live process with another start time (reused, as after a process id was reused), or
by a process of another host. The first two are taken over with one line on standard error and the
run completes; the last refuses the run with status 1, leaving everything as it was.
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from processes import job_workers, state_of

MARKER = "OL_STR_running"


def fail(message):
    print("run_marker_case: " + message, file=sys.stderr)
    sys.exit(1)


def tree(root):
    """Every path below the root with its size and modification time."""
    found = {}
    for directory, _, files in os.walk(root):
        for name in files:
            path = os.path.join(directory, name)
            st = os.stat(path)
            found[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return found


def run(a, root, timeout=240):
    return subprocess.run([a.mpiexec, "-n", str(a.workers), a.job], env=dict(os.environ, CLUSTER_FS_ROOT=root),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)


def check_completed(a, root, input_dir):
    if os.path.exists(os.path.join(root, MARKER)):
        fail("the marker is left after the run")
    check = subprocess.run([sys.executable, a.checker, "run", "--input", input_dir, "--workers", str(a.workers),
                            "--root", root])
    if check.returncode != 0:
        fail("the whole-run check failed")


def second_run(a, root, input_dir):
    first = subprocess.Popen([a.mpiexec, "-n", str(a.workers), a.job], env=dict(os.environ, CLUSTER_FS_ROOT=root),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    stopped = []
    try:
        marker = os.path.join(root, MARKER)
        deadline = time.time() + 120
        while not os.path.exists(marker) and first.poll() is None and time.time() < deadline:
            time.sleep(0.002)
        if first.poll() is not None or not os.path.exists(marker):
            fail("the first run never held the marker (status %s)" % first.poll())
        # Held still, the first run stays live however long the second takes.
        stopped = job_workers(first.pid, a.job)
        for pid in stopped:
            os.kill(pid, signal.SIGSTOP)
        # A stop takes effect when the process next leaves the kernel: wait until none writes.
        while any(state_of(pid) not in ("T", "t", "Z", None) for pid in stopped):
            time.sleep(0.001)
        holder = open(marker).read()
        before = tree(root)
        second = run(a, root)
        if second.returncode != 1:
            fail("the second run exited %d, expected 1:\n%s" % (second.returncode, second.stderr))
        pid = re.search(r"process (\d+)", holder).group(1)
        expected = "Run marker /%s is held by process %s on host %s" % (MARKER, pid, socket.gethostname())
        if expected not in second.stderr or second.stdout:
            fail("the second run's output: %r, standard error: %r" % (second.stdout, second.stderr))
        if tree(root) != before:
            fail("the second run changed the namespace")
    finally:
        for pid in stopped:
            os.kill(pid, signal.SIGCONT)
    try:
        out, err = first.communicate(timeout=240)
    except subprocess.TimeoutExpired:
        first.kill()
        fail("the first run did not end")
    if first.returncode != 0:
        fail("the first run exited %d:\n%s" % (first.returncode, err))
    check_completed(a, root, input_dir)


def planted(a, root, input_dir, kind):
    host = socket.gethostname()
    if kind == "dead":
        gone = subprocess.Popen(["true"])
        gone.wait()
        pid, start = gone.pid, 1
    elif kind == "reused":
        with open("/proc/self/stat") as f:
            own_start = int(f.read().rsplit(")", 1)[1].split()[19])
        pid, start = os.getpid(), own_start + 1
    else:
        host, pid, start = "another-host-" + host, os.getpid(), 1
    text = "host %s process %d started %d ticks after boot\n" % (host, pid, start)
    with open(os.path.join(root, MARKER), "w") as f:
        f.write(text)
    before = tree(root)
    result = run(a, root)
    if kind == "other-host":
        expected = "Run marker /%s is held by process %d on host %s: another run is using this namespace!\n" % (
            MARKER, pid, host)
        if result.returncode != 1 or result.stderr != expected or result.stdout:
            fail("status %d, stdout %r, stderr %r; expected status 1 and %r" % (
                result.returncode, result.stdout, result.stderr, expected))
        if tree(root) != before:
            fail("the refused run changed the namespace")
        return
    expected = "Run marker /%s of process %d on host %s, which no longer runs, is taken over!\n" % (MARKER, pid, host)
    if result.returncode != 0 or result.stderr != expected:
        fail("status %d, stderr %r; expected status 0 and %r" % (result.returncode, result.stderr, expected))
    check_completed(a, root, input_dir)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mpiexec", required=True)
    ap.add_argument("--job", required=True)
    ap.add_argument("--generator", required=True)
    ap.add_argument("--checker", required=True)
    ap.add_argument("--input-dir", required=True, help="the job's round-1 input directory")
    ap.add_argument("--workers", type=int, required=True)
    what = ap.add_mutually_exclusive_group(required=True)
    what.add_argument("--second-run", action="store_true")
    what.add_argument("--planted", choices=["dead", "reused", "other-host"])
    a = ap.parse_args()

    root = tempfile.mkdtemp(prefix="run-marker-")
    try:
        input_dir = os.path.join(root, a.input_dir.lstrip("/"))
        vertices = "1000000" if a.second_run else "3000"
        subprocess.run([a.generator, "--out", input_dir, "--vertices", vertices, "--files", "4", "--threads", "4"],
                       check=True, stdout=subprocess.DEVNULL)
        if a.second_run:
            second_run(a, root, input_dir)
        else:
            planted(a, root, input_dir, a.planted)
        print("PASS")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
