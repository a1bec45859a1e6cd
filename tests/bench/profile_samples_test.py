#!/usr/bin/env python3
"""The profile's figures from perf script lines: only the job's processes count, with all their
threads, each sample weighs its period, kernel samples are told by their address, every MPICH and
UCX object (transport modules too) counts as MPI, and commands and symbols may hold blanks and
parentheses.

  profile_samples_test.py BENCH_DIR
"""
import sys
import unittest

SAMPLES = """\
   partition_job 5001/5001     250000      55d0c0a01234 STRRnd1::toVertex (/build/run/partition_job)
   partition_job 5001/5001     500000  ffffffff8133f635 do_user_addr_fault ([kernel.kallsyms])
       ucx async 5001/5003     250000      7f3e570ad192 ucs_async_dispatch (/usr/lib/x86_64-linux-gnu/libucs.so.0.0.0)
   partition_job 5002/5002     750000      7f3e570ad100 uct_cma_ep_tx (/usr/lib/x86_64-linux-gnu/ucx/libuct_cma.so.0)
   partition_job 5002/5002     250000      55d0c0a05678 (anonymous namespace)::parse_line (/build/run/partition_job)
   partition_job 5002/5002     250000      7f3e57000000 std::vector<int, std::allocator<int> >::push_back (/usr/lib/x86_64-linux-gnu/libstdc++.so.6)
   mpiexec.mpich 4999/4999    1000000  ffffffff823f21ec _raw_spin_unlock_irqrestore ([kernel.kallsyms])
 hydra_pmi_proxy 5000/5000     250000      7f54e30fa6bd init_cpu_features (/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2)
"""


class ProfileOfSamples(unittest.TestCase):
    def test_shares_by_period_over_the_job_processes(self):
        p = profile_job.profile(SAMPLES.splitlines(), "partition_job")
        self.assertEqual((p.samples, p.worker_samples), (8, 6))
        nine = 100.0 / 9
        expected = {"mpi": 4 * nine, "kernel": 2 * nine, "job": 2 * nine, "other": nine}
        self.assertEqual(set(p.shares), set(expected))
        for kind, share in expected.items():
            self.assertAlmostEqual(p.shares[kind], share, places=6, msg=kind)
        self.assertEqual([o for o, _ in p.objects], ["libstdc++.so.6"])
        self.assertEqual(p.symbols[0][0], ("uct_cma_ep_tx", "libuct_cma.so.0"))
        self.assertAlmostEqual(p.symbols[0][1], 3 * nine)
        self.assertEqual(p.symbols[1][0], ("do_user_addr_fault", "kernel"))
        self.assertEqual(sorted(s for s, _ in p.symbols[2:]), sorted([
            ("(anonymous namespace)::parse_line", "partition_job"), ("STRRnd1::toVertex", "partition_job"),
            ("std::vector<int, std::allocator<int> >::push_back", "libstdc++.so.6"),
            ("ucs_async_dispatch", "libucs.so.0.0.0")]))


if __name__ == "__main__":
    sys.path.insert(0, sys.argv.pop(1))
    import profile_job

    unittest.main()
