#!/usr/bin/env python3
"""Kills one worker of a running job and checks that the launcher ends the whole job with a
non-zero status, in bounded time, leaving the input as it was.

  killed_worker_case.py --mpiexec M --job PARTITION_JOB --generator GENERATE_GRAPH [--workers 4]
"""
import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from processes import job_workers


def fail(message):
    print("killed_worker_case: " + message, file=sys.stderr)
    sys.exit(1)


def digest(directory):
    h = hashlib.sha256()
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            h.update(name.encode() + b"\0" + f.read())
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mpiexec", required=True)
    ap.add_argument("--job", required=True)
    ap.add_argument("--generator", required=True)
    ap.add_argument("--workers", type=int, default=4)
    a = ap.parse_args()

    root = tempfile.mkdtemp(prefix="killed-worker-")
    try:
        input_dir = os.path.join(root, "OL_STR_input")
        subprocess.run([a.generator, "--out", input_dir, "--vertices", "1500000", "--files", "4"], check=True,
                       stdout=subprocess.DEVNULL)
        before = digest(input_dir)
        job = subprocess.Popen([a.mpiexec, "-n", str(a.workers), a.job], env=dict(os.environ, CLUSTER_FS_ROOT=root),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # Kill a worker once every worker runs; the job then is somewhere in round 1.
        victim = None
        deadline = time.time() + 30
        while victim is None and time.time() < deadline and job.poll() is None:
            workers = job_workers(job.pid, a.job)
            if len(workers) == a.workers:
                time.sleep(0.3)
                victim = sorted(workers)[-1]
            else:
                time.sleep(0.05)
        if victim is None:
            fail("the job's workers never all ran")
        os.kill(victim, signal.SIGKILL)
        try:
            job.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            job.kill()
            fail("the job did not end within 60 s of a killed worker")
        if job.returncode == 0:
            fail("the job exited 0 although a worker was killed")
        if digest(input_dir) != before:
            fail("the input changed")
        print("killed worker %d: the job ended with status %d, input untouched" % (victim, job.returncode))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
