#!/usr/bin/env python3
"""Runs the whole job (both rounds) under the MPI launcher on a fresh cluster root with a known
sampling seed, then holds its part files and lines against the reference model and the whole-run
property checker.

  whole_job_case.py --mpiexec M --workers N --job PARTITION_JOB --reference DIR --seed S
                    (--input LOCAL_DIR | --graph NAME --data DATA_DIR
                     | --generate GENERATOR --generator-args ARGS)
                    [--cluster-input /OL_STR_input]

LOCAL_DIR's files (gzip files decompressed) become the round-1 input directory; so do those of the
real graph NAME in DATA_DIR (by default the repository's data folder), after they are held against
the data folder's checksums. The job seeds its
sampling from the clock, so time() is pinned to S by a preloaded shim, built here from the
reference tools' source.
"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print("whole_job_case: " + message, file=sys.stderr)
    sys.exit(1)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, errors="replace", **kwargs)


def copy_input(local_dir, target):
    os.makedirs(target)
    for name in sorted(os.listdir(local_dir)):
        source = os.path.join(local_dir, name)
        if name.endswith(".gz"):
            with gzip.open(source, "rb") as packed, open(os.path.join(target, name[:-3]), "wb") as plain:
                shutil.copyfileobj(packed, plain)
        elif os.path.isdir(source):
            shutil.copytree(source, os.path.join(target, name))
        elif os.path.isfile(source) and not name.endswith((".md", ".py")):
            shutil.copy(source, target)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mpiexec", required=True)
    ap.add_argument("--workers", type=int, required=True)
    ap.add_argument("--job", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--input")
    ap.add_argument("--graph")
    ap.add_argument("--data")
    ap.add_argument("--generate")
    ap.add_argument("--generator-args", default="")
    ap.add_argument("--cluster-input", default="/OL_STR_input")
    a = ap.parse_args()
    if a.graph:
        sys.path.insert(0, a.reference)
        import real_graphs
        try:
            a.input = real_graphs.require(a.data or real_graphs.data_dir(), a.graph)
        except real_graphs.MissingGraph as missing:
            fail(str(missing))

    scratch = tempfile.mkdtemp(prefix="refine-whole-job-")
    try:
        root = os.path.join(scratch, "root")
        input_dir = os.path.join(root, a.cluster_input.lstrip("/"))
        if a.input:
            copy_input(a.input, input_dir)
        else:
            subprocess.run([a.generate, "--out", input_dir] + a.generator_args.split(), check=True,
                           stdout=subprocess.DEVNULL)

        shim = os.path.join(scratch, "fixed_time.so")
        built = run(["cc", "-shared", "-fPIC", "-o", shim, os.path.join(a.reference, "fixed_time.c")])
        if built.returncode != 0:
            fail("cannot build the clock shim: " + built.stderr)

        env = dict(os.environ, CLUSTER_FS_ROOT=root)
        # Under AddressSanitizer the shim is preloaded ahead of its runtime.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        job = run([a.mpiexec, "-n", str(a.workers), "-genv", "LD_PRELOAD", shim, "-genv", "FIXED_TIME",
                   str(a.seed), a.job], env=env)
        if job.returncode != 0:
            fail("the job ended with status %d:\n%s" % (job.returncode, job.stderr))
        stdout_path = os.path.join(scratch, "stdout.txt")
        with open(stdout_path, "w") as fh:
            fh.write(job.stdout)

        expected = os.path.join(scratch, "expected")
        model = os.path.join(a.reference, "reference_job.py")
        steps = [
            [model, "round1", "--input", input_dir, "--workers", str(a.workers), "--seed", str(a.seed),
             "--out", expected, "--cluster-dir", a.cluster_input],
            [model, "round2", "--parted", os.path.join(root, "OL_STR_parted"), "--workers", str(a.workers),
             "--out", expected],
            [os.path.join(a.reference, "compare.py"), "--expected", expected, "--root", root, "--stdout", stdout_path],
            [os.path.join(a.reference, "check_run.py"), "run", "--input", input_dir, "--workers", str(a.workers),
             "--root", root],
        ]
        for step in steps:
            result = run([sys.executable] + step)
            if result.returncode != 0:
                fail("%s failed (status %d):\n%s%s" % (os.path.basename(step[0]), result.returncode, result.stdout,
                                                       result.stderr))
            print(result.stdout.strip())
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
