#!/usr/bin/env python3
"""The timeline report on logs made up step by step: every stretch of work and every step lands in
its own row, a worker that comes late to a step is named with its lag, one worker's exchanges
(which make no calls) fold into the stretch before them, and logs that are not one whole run are
refused with a line naming what is wrong.

  timeline_report_test.py BENCH_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = None
CALL = 0.001  # every call lasts a millisecond, but the one that waits for a late worker
LATE = 0.5
START = 1000.0


def work_seconds(step_index):
    """A length of its own for every stretch, so that a stretch charged to the wrong row shows."""
    return 0.01 * (step_index + 1)


def made_up_logs(folder, workers, late_worker=None, late_step=None):
    """Logs of a run that follows the job's steps; late_worker's stretch before late_step lasts
    LATE seconds longer, and worker 0 waits that long in the step's first call."""
    for me in range(workers):
        t = START
        lines = ["# mpi_timeline worker %d of %d host h pid %d" % (me, workers, 100 + me)]
        for k, (_, step, calls) in enumerate(timeline_report.STEPS):
            if k > 0:
                t += work_seconds(k) + (LATE if (me, step) == (late_worker, late_step) else 0)
            if calls == timeline_report.EXCHANGE:
                calls = [(name, p) for p in timeline_report.exchange_partners(me, workers)
                         for name in ("Send", "Send", "Recv", "Recv")]
            else:
                calls = [(name, -1) for name in calls]
            for i, (name, peer) in enumerate(calls):
                duration = CALL + (LATE if i == 0 and me == 0 and step == late_step else 0)
                lines.append("%s %.9f %.9f 1 8 %d" % (name, t, duration, peer))
                t += duration
        with open(os.path.join(folder, "worker_%d.log" % me), "w") as f:
            f.write("\n".join(lines) + "\n")


def report(folder):
    return subprocess.run([sys.executable, os.path.join(BENCH, "timeline_report.py"), folder], capture_output=True,
                          text=True)


def rows_of(stdout):
    """The table's rows by step: the cells after the MPI calls column."""
    rows = {}
    for line in stdout.splitlines():
        cells = [c.strip() for c in line.strip("|").split("|")]
        if line.startswith("| ") and cells[0] != "step":
            rows[cells[0]] = cells[1:]
    return rows


class TimelineReport(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.logs = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_rows_follow_the_stretches_and_a_late_worker_shows(self):
        made_up_logs(self.logs, 2, late_worker=1, late_step="splits")
        result = report(self.logs)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = rows_of(result.stdout)
        for k, (work, step, calls) in enumerate(timeline_report.STEPS):
            if work:
                extra = LATE if work == "samples" else 0
                self.assertEqual(rows[work][1:5], ["%.3f" % work_seconds(k), "0.000",
                                                   "%.3f" % (work_seconds(k) + extra), "0.000"], work)
            n = 4 if calls == timeline_report.EXCHANGE else len(calls)
            waited = LATE if step == "splits" else 0
            self.assertEqual(rows[step][1:5], ["0.000", "%.3f" % (n * CALL + waited), "0.000", "%.3f" % (n * CALL)],
                             step)
        self.assertEqual(rows["splits"][-1], "w1 +0.500")
        self.assertTrue(rows["greedy"][-1].endswith(" +0.000"), rows["greedy"])
        # The total is each worker's whole span, nothing lost and nothing counted twice.
        spans = [float(rows["total"][1]) + float(rows["total"][2]), float(rows["total"][3]) + float(rows["total"][4])]
        self.assertAlmostEqual(spans[0], spans[1], places=3)
        self.assertIn("from the first worker's Init to the last one's Finalize", result.stdout)

    def test_one_worker_counts_each_exchange_in_the_stretch_before_it(self):
        made_up_logs(self.logs, 1)
        result = report(self.logs)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = rows_of(result.stdout)
        index = {step: k for k, (_, step, _) in enumerate(timeline_report.STEPS)}
        self.assertEqual(rows["exchange by id"], ["none", "0.000", "0.000", "-"])
        self.assertEqual(rows["load"][1], "%.3f" % (work_seconds(index["exchange by id"]) + work_seconds(index["splits"])))
        self.assertEqual(rows["samples"][1], "0.000")
        self.assertIn("one worker: the exchanges make no MPI calls", result.stdout)

    def test_refuses_logs_that_are_not_one_whole_run(self):
        def edit(worker, change):
            def apply():
                path = os.path.join(self.logs, "worker_%d.log" % worker)
                with open(path) as f:
                    lines = f.read().splitlines()
                with open(path, "w") as f:
                    f.write("\n".join(change(lines)) + "\n")
            return apply

        def without_log():
            os.remove(os.path.join(self.logs, "worker_1.log"))

        scatter_as_bcast = edit(1, lambda lines: [l.replace("Scatter ", "Bcast ", 1) for l in lines])
        send_to_itself = edit(0, lambda lines: [l[:-1] + "0" if l.startswith("Send") else l for l in lines])
        cases = {
            "a call out of the job's order": (scatter_as_bcast,
                                              'worker 1: step "input file lists" expects Scatter, the log has Bcast'),
            "a send to the wrong worker": (send_to_itself, 'step "exchange by id" expects a send or receive with worker 1'),
            "a run that did not finish": (edit(0, lambda lines: lines[:-1]), "worker_0.log ends before Finalize"),
            "a worker's log missing": (without_log, "are not those of the workers 0..N-1 of one run"),
            "a line that is no call": (edit(1, lambda lines: lines + ["Send 1.0"]), "is not NAME ENTRY DURATION"),
        }
        for name, (damage, message) in cases.items():
            made_up_logs(self.logs, 2)
            damage()
            result = report(self.logs)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(message, result.stderr, name)
            self.assertEqual(result.stdout, "", name)


if __name__ == "__main__":
    BENCH = sys.argv.pop(1)
    sys.path.insert(0, BENCH)
    import timeline_report

    unittest.main()
