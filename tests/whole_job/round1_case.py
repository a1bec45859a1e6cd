#!/usr/bin/env python3
"""Runs the job under the MPI launcher on a fresh cluster root and checks what it left behind.

  round1_case.py --mpiexec M --workers N --program P [--args A ...] [--input DIR:CLUSTER_DIR]
                 [--generate GENERATOR:CLUSTER_DIR --generator-args ARGS] [--check-run CHECKER]
                 [--empty-input CLUSTER_DIR] [--stale CLUSTER_DIR] [--status S | --fatal] [--stderr REGEX]
                 [--expect-parts DIR] [--expect-stdout FILE] [--expect-json FILE] [--absent CLUSTER_PATH ...] [--no-stdout]
                 [--input-intact]

--expect-parts DIR: every DIR/part_K must match /OL_STR_parted/part_K (or the output directory
given in --output) as a multiset of lines, with the actual lines grouped by ascending block id;
a part file without an expected file must be empty. --expect-stdout FILE: the master's lines, with
every timing number shown as T and the per-worker loaded lines left out; the loaded lines are
checked apart: every input file loaded exactly once.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMING = re.compile(r"^(.*?)(-?[0-9][0-9.e+-]*|-?nan|inf)( seconds(?: elapsed)?)$")
LOADED = re.compile(r'^Worker (\d+): "(.*)" loaded$')


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def normalised_stdout(text, workers):
    """The master's lines with timings shown as T, and every worker's loaded lines apart."""
    master, loaded = [], [[] for _ in range(workers)]
    for line in text.splitlines():
        m = LOADED.match(line)
        if m:
            if not 0 <= int(m.group(1)) < workers:
                fail("loaded line of an unknown worker: " + line)
            loaded[int(m.group(1))].append(line)
            continue
        t = TIMING.match(line)
        master.append(t.group(1) + "T" + t.group(3) if t else line)
    return master, loaded


def check_json_stdout(out, workers, path):
    """Against the reference model's form: the master's lines without the timing lines, and the
    loaded lines of every worker in order."""
    expected = json.load(open(path))
    _, loaded = normalised_stdout(out, workers)
    master = [line for line in out.splitlines() if not LOADED.match(line) and not TIMING.match(line)]
    if master != expected["master"]:
        fail("master lines differ:\n--- actual\n%s\n--- expected\n%s" % ("\n".join(master), "\n".join(expected["master"])))
    if loaded != expected["workers"]:
        fail("loaded lines differ: %s, expected %s" % (loaded, expected["workers"]))


def check_parts(root, out_dir, expected_dir, workers):
    for k in range(workers):
        path = os.path.join(root, out_dir.lstrip("/"), "part_%d" % k)
        if not os.path.isfile(path):
            fail("missing part file " + path)
        with open(path, "rb") as f:
            actual = f.read().decode()
        expected_path = os.path.join(expected_dir, "part_%d" % k)
        expected = open(expected_path, "rb").read().decode() if os.path.exists(expected_path) else ""
        if actual and not actual.endswith("\n"):
            fail("part_%d does not end with a newline" % k)
        lines = actual.splitlines(keepends=True)
        blocks = [int(line.split(" ", 2)[1]) for line in lines]
        if blocks != sorted(blocks):
            fail("part_%d is not grouped by ascending block id" % k)
        if sorted(lines) != sorted(expected.splitlines(keepends=True)):
            fail("part_%d differs:\n--- actual\n%s--- expected\n%s" % (k, actual, expected))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mpiexec", required=True)
    ap.add_argument("--workers", type=int, required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--args", nargs="*", default=[])
    ap.add_argument("--input", action="append", default=[], help="LOCAL_DIR:CLUSTER_DIR to copy in")
    ap.add_argument("--generate", help="GENERATOR:CLUSTER_DIR, a generated input")
    ap.add_argument("--generator-args", default="")
    ap.add_argument("--check-run", help="property checker of a whole run, given the input")
    ap.add_argument("--empty-input", action="append", default=[], help="cluster dir created empty")
    ap.add_argument("--stale", action="append", default=[], help="cluster dir holding a stale file")
    ap.add_argument("--status", type=int, default=0)
    # A worker that ends with exit(-1) makes the launcher tear the others down; which status the
    # launcher then reports (255, 1 or a signal's) depends on that race, so only failure is checked.
    ap.add_argument("--fatal", action="store_true", help="expect the job to fail, whatever the status")
    ap.add_argument("--stderr", default=None)
    ap.add_argument("--output", default="/OL_STR_parted")
    ap.add_argument("--expect-parts")
    ap.add_argument("--expect-stdout")
    ap.add_argument("--expect-json", help="the master's and the loaded lines in the reference model's form")
    ap.add_argument("--absent", nargs="*", default=[])
    ap.add_argument("--no-stdout", action="store_true")
    ap.add_argument("--input-intact", action="store_true", help="every --input directory holds its files unchanged")
    a = ap.parse_args()

    root = tempfile.mkdtemp(prefix="round1_case_")
    try:
        inputs = []
        for spec in a.input:
            local, cluster = spec.rsplit(":", 1)
            target = os.path.join(root, cluster.lstrip("/"))
            shutil.copytree(local, target)
            inputs += [cluster.rstrip("/") + "/" + n for n in sorted(os.listdir(local))]
        if a.generate:
            generator, cluster = a.generate.rsplit(":", 1)
            target = os.path.join(root, cluster.lstrip("/"))
            subprocess.run([generator, "--out", target] + a.generator_args.split(), check=True,
                           stdout=subprocess.DEVNULL)
            inputs += [cluster.rstrip("/") + "/" + n for n in sorted(os.listdir(target))]
        for cluster in a.empty_input:
            os.makedirs(os.path.join(root, cluster.lstrip("/")))
        for cluster in a.stale:
            os.makedirs(os.path.join(root, cluster.lstrip("/")), exist_ok=True)
            with open(os.path.join(root, cluster.lstrip("/"), "stale"), "w") as f:
                f.write("left by an earlier run\n")
        env = dict(os.environ, CLUSTER_FS_ROOT=root)
        run = subprocess.run([a.mpiexec, "-n", str(a.workers), a.program] + a.args, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out, err = run.stdout.decode(), run.stderr.decode()
        sys.stdout.write(out)
        sys.stderr.write(err)
        if a.fatal:
            if run.returncode == 0:
                fail("exit status 0, expected a failure")
        elif run.returncode != a.status:
            fail("exit status %d, expected %d" % (run.returncode, a.status))
        if a.stderr is not None and not re.search(a.stderr, err):
            fail("standard error does not match " + a.stderr)
        if a.no_stdout and out:
            fail("standard output is not empty")
        for cluster in a.absent:
            if os.path.exists(os.path.join(root, cluster.lstrip("/"))):
                fail(cluster + " exists")
        for cluster in a.stale:
            if not os.path.isfile(os.path.join(root, cluster.lstrip("/"), "stale")):
                fail("the stale content of " + cluster + " was touched")
        if a.input_intact:
            for spec in a.input:
                local, cluster = spec.rsplit(":", 1)
                target = os.path.join(root, cluster.lstrip("/"))
                if not os.path.isdir(target) or sorted(os.listdir(target)) != sorted(os.listdir(local)):
                    fail("the input directory " + cluster + " does not hold its files any more")
                for name in os.listdir(local):
                    if open(os.path.join(target, name), "rb").read() != open(os.path.join(local, name), "rb").read():
                        fail("the input file %s/%s was changed" % (cluster, name))
        if a.expect_parts:
            check_parts(root, a.output, a.expect_parts, a.workers)
        if a.expect_stdout:
            master, loaded = normalised_stdout(out, a.workers)
            expected = open(a.expect_stdout).read().splitlines()
            if master != expected:
                fail("master lines differ:\n--- actual\n%s\n--- expected\n%s" % ("\n".join(master), "\n".join(expected)))
            loaded = [path for lines in loaded for path in (LOADED.match(l).group(2) for l in lines)]
            if sorted(loaded) != sorted(inputs):
                fail("loaded %s, expected every input file once: %s" % (loaded, inputs))
        if a.check_run:
            input_dir = os.path.join(root, a.generate.rsplit(":", 1)[1].lstrip("/"))
            check = subprocess.run([sys.executable, a.check_run, "run", "--input", input_dir,
                                    "--workers", str(a.workers), "--root", root])
            if check.returncode != 0:
                fail("property check of the run failed")
        if a.expect_json:
            check_json_stdout(out, a.workers, a.expect_json)
        print("PASS")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
