#!/usr/bin/env python3
"""The MPI timeline shim on the real job: under the shim the job completes and leaves one log per
worker, the report follows the job's MPI steps in every log and accounts for each worker's whole
span, and the shim refuses to run without a log folder of its own.

  timeline_job_test.py --mpiexec M --workers N --shim SO --job JOB --generator GEN --report PY
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None


class TimelineOfTheJob(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, "root")
        self.logs = os.path.join(self.dir.name, "logs")
        os.makedirs(self.logs)
        subprocess.run([ARGS.generator, "--out", os.path.join(self.root, "OL_STR_input"), "--vertices", "3000",
                        "--files", "3", "--sparse-ids", "--seed", "7"], check=True, stdout=subprocess.DEVNULL)

    def tearDown(self):
        self.dir.cleanup()

    def run_job(self, logs):
        options = ["-genv", "LD_PRELOAD", ARGS.shim]
        if logs is not None:
            options += ["-genv", "MPI_TIMELINE_DIR", logs]
        env = {k: v for k, v in os.environ.items() if k != "MPI_TIMELINE_DIR"}
        env["CLUSTER_FS_ROOT"] = self.root
        return subprocess.run([ARGS.mpiexec] + options + ["-n", str(ARGS.workers), ARGS.job], env=env,
                              capture_output=True, text=True, timeout=100)

    def test_report_covers_every_worker_of_a_run(self):
        job = self.run_job(self.logs)
        self.assertEqual(job.returncode, 0, job.stderr)
        self.assertEqual(sorted(os.listdir(self.logs)), ["worker_%d.log" % w for w in range(ARGS.workers)])
        spans = []
        for w in range(ARGS.workers):
            with open(os.path.join(self.logs, "worker_%d.log" % w)) as f:
                lines = f.read().splitlines()
            self.assertRegex(lines[0], r"^# mpi_timeline worker %d of %d host \S+ pid \d+$" % (w, ARGS.workers))
            first, last = lines[1].split(), lines[-1].split()
            self.assertEqual((first[0], last[0]), ("Init", "Finalize"))
            spans.append(float(last[1]) + float(last[2]) - float(first[1]))

        result = subprocess.run([sys.executable, ARGS.report, self.logs], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        total = re.search(r"^\| total \|  \| (.*) \|  \|$", result.stdout, re.M)
        self.assertIsNotNone(total, result.stdout)
        cells = [float(c) for c in total.group(1).split(" | ")]
        for w in range(ARGS.workers):
            self.assertAlmostEqual(cells[2 * w] + cells[2 * w + 1], spans[w], delta=0.002, msg="worker %d" % w)

    def test_refuses_to_run_without_a_log_folder_of_its_own(self):
        self.assertEqual(self.run_job(self.logs).returncode, 0)
        workers = range(ARGS.workers)
        last = "worker_%d.log" % (ARGS.workers - 1)
        earlier = {}
        for name in os.listdir(self.logs):
            with open(os.path.join(self.logs, name)) as f:
                earlier[name] = f.read()

        def in_the_way(name):
            return "mpi_timeline: cannot create %s: File exists (give each run an empty directory)" % os.path.join(
                self.logs, name)

        def keep_only_the_last_log():
            for name in set(earlier) - {last}:
                os.remove(os.path.join(self.logs, name))

        # Every worker that refuses says so, whichever worker ends first, and a worker that could
        # make its log takes it away again: the folder holds only the earlier run's logs.
        unnamed = "mpi_timeline: MPI_TIMELINE_DIR names no directory for the logs"
        cases = [
            ("logs of an earlier run", self.logs, None, [in_the_way("worker_%d.log" % w) for w in workers]),
            ("no folder named", None, None, [unnamed] * len(workers)),
            ("the last worker's log of an earlier run", self.logs, keep_only_the_last_log, [in_the_way(last)]),
        ]
        for name, logs, prepare, lines in cases:
            if prepare:
                prepare()
            kept = sorted(os.listdir(self.logs))
            job = self.run_job(logs)
            self.assertEqual(job.returncode, 1, name)
            self.assertEqual(sorted(line for line in job.stderr.splitlines() if line.startswith("mpi_timeline:")),
                             sorted(lines), name)
            self.assertEqual(sorted(os.listdir(self.logs)), kept, name)
            for log in kept:
                with open(os.path.join(self.logs, log)) as f:
                    self.assertEqual(f.read(), earlier[log], name)

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--mpiexec", "--shim", "--job", "--generator", "--report"):
        parser.add_argument(option, required=True)
    parser.add_argument("--workers", type=int, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
