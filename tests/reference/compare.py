#!/usr/bin/env python3
"""Compares a run of the partitioning job with the reference model's expectation.

  compare.py --expected DIR --root ROOT [--stdout FILE]

DIR is what reference_job.py wrote (OL_STR_parted/ and stdout_round1.json after round1, OL_STR_rnd2/
and stdout_round2.json after round2); ROOT is the cluster root of the run, holding OL_STR_parted/ and
OL_STR_rnd2/. Only the orders the job may choose are let go: the order of the lines inside one block of a
round-1 file and inside one piece (new block) of a round-2 file. FILE is the run's captured standard
output (all workers, optionally with "[rank] " prefixes): the timing lines are dropped, the loaded and
num_blocks lines are compared per worker, everything else as the master's lines in order.
Exits 0 on a match; otherwise prints the first mismatch and exits 1.
"""

import argparse
import json
import os
import re
import sys
from collections import Counter

TIMING = re.compile(
    r"^(?:(?:Load Time|Communication Time|- Serialization Time|- Transfer Time|Total Computational Time"
    r"|Dump Time) : -?[0-9.]+ seconds"
    r"|Time elapsed: \S+ seconds|SYNC done in \S+ seconds|\S+ seconds elapsed)$")
WORKER_LINE = re.compile(r'^(?:Worker (\d+): ".*" loaded|(\d+): num_blocks=-?\d+)$')
RANK_PREFIX = re.compile(r"^\[(\d+)\] ")


class Mismatch(Exception):
    pass


def read_lines(path):
    with open(path, "rb") as fh:
        text = fh.read().decode("latin-1")
    parts = text.split("\n")
    lines = [p + "\n" for p in parts[:-1]]
    if parts[-1]:
        lines.append(parts[-1])
    return lines


def group_key(line):
    fields = line.split("\t", 1)[0].split(" ")
    try:
        return int(fields[1])
    except (IndexError, ValueError):
        return None


def canonical(lines, where):
    """Lines sorted inside each run of one block id; the runs must ascend as the job writes them."""
    runs = []
    previous = None
    for number, line in enumerate(lines, 1):
        key = group_key(line)
        if key is None:
            raise Mismatch("%s:%d: no block id in %r" % (where, number, line))
        if previous is not None and key < previous:
            raise Mismatch("%s:%d: block %d comes after block %d; blocks must ascend" % (where, number, key, previous))
        if key != previous:
            runs.append((key, []))
            previous = key
        runs[-1][1].append(line)
    return runs


def describe_difference(where, key, expected, actual):
    missing = Counter(expected) - Counter(actual)
    extra = Counter(actual) - Counter(expected)
    text = ["%s, block %s: %d line(s) expected but not written, %d written but not expected"
            % (where, key, sum(missing.values()), sum(extra.values()))]
    for line in list(missing)[:3]:
        text.append("  expected: %r" % line)
    for line in list(extra)[:3]:
        text.append("  actual:   %r" % line)
    return "\n".join(text)


def compare_round(expected_dir, root, sub_dir):
    expected_files = sorted(f for f in os.listdir(os.path.join(expected_dir, sub_dir)) if f.startswith("part_"))
    actual_dir = os.path.join(root, sub_dir)
    if not os.path.isdir(actual_dir):
        raise Mismatch("%s is missing" % actual_dir)
    extra = sorted(set(os.listdir(actual_dir)) - set(expected_files))
    if extra:
        raise Mismatch("%s holds unexpected files: %s" % (actual_dir, ", ".join(extra)))
    for name in expected_files:
        where = "%s/%s" % (sub_dir, name)
        actual_path = os.path.join(actual_dir, name)
        if not os.path.isfile(actual_path):
            raise Mismatch("%s is missing" % where)
        expected_runs = canonical(read_lines(os.path.join(expected_dir, sub_dir, name)), "expected " + where)
        actual_runs = canonical(read_lines(actual_path), where)
        for index in range(max(len(expected_runs), len(actual_runs))):
            if index >= len(actual_runs):
                raise Mismatch("%s: block %d (%d lines) is missing" % (where, expected_runs[index][0], len(expected_runs[index][1])))
            if index >= len(expected_runs):
                raise Mismatch("%s: unexpected block %d (%d lines)" % (where, actual_runs[index][0], len(actual_runs[index][1])))
            (e_key, e_lines), (a_key, a_lines) = expected_runs[index], actual_runs[index]
            if e_key != a_key:
                raise Mismatch("%s: block number %d of the file is %d, expected %d" % (where, index, a_key, e_key))
            if sorted(a_lines) != e_lines:
                raise Mismatch(describe_difference(where, e_key, e_lines, a_lines))
    return len(expected_files)


def split_stdout(lines):
    """(master lines, {worker: lines}) of a captured output, timing lines dropped."""
    prefixed = bool(lines) and all(RANK_PREFIX.match(line) for line in lines)
    master, per_worker = [], {}
    for line in lines:
        rank = None
        if prefixed:
            m = RANK_PREFIX.match(line)
            rank, line = int(m.group(1)), line[m.end():]
        if TIMING.match(line):
            continue
        m = WORKER_LINE.match(line)
        if m:
            worker = int(m.group(1) or m.group(2))
            per_worker.setdefault(worker, []).append(line)
        elif rank in (None, 0):
            master.append(line)
        else:
            raise Mismatch("worker %d printed %r" % (rank, line))
    return master, per_worker


def compare_sequences(what, expected, actual):
    for index in range(max(len(expected), len(actual))):
        e = expected[index] if index < len(expected) else "<nothing>"
        a = actual[index] if index < len(actual) else "<nothing>"
        if e != a:
            context = "".join("\n  ok:       %r" % line for line in expected[max(0, index - 2):index])
            raise Mismatch("%s, line %d:%s\n  expected: %r\n  actual:   %r" % (what, index + 1, context, e, a))


def compare_stdout(expected_dir, stdout_path):
    master, workers = [], {}
    found = False
    for name in ("stdout_round1.json", "stdout_round2.json"):
        path = os.path.join(expected_dir, name)
        if os.path.isfile(path):
            found = True
            with open(path) as fh:
                expected = json.load(fh)
            master += expected["master"]
            for w, lines in enumerate(expected["workers"]):
                workers.setdefault(w, []).extend(lines)
    if not found:
        raise Mismatch("no stdout_round*.json in %s" % expected_dir)
    with open(stdout_path, "rb") as fh:
        lines = fh.read().decode("latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    actual_master, actual_workers = split_stdout(lines)
    compare_sequences("master output", master, actual_master)
    for w in sorted(set(workers) | set(actual_workers)):
        compare_sequences("output of worker %d" % w, workers.get(w, []), actual_workers.get(w, []))


def main(argv):
    parser = argparse.ArgumentParser(description="Compare a run with the reference model's expectation.")
    parser.add_argument("--expected", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--stdout")
    args = parser.parse_args(argv)
    checked = []
    try:
        for sub_dir in ("OL_STR_parted", "OL_STR_rnd2"):
            if os.path.isdir(os.path.join(args.expected, sub_dir)):
                checked.append("%s (%d files)" % (sub_dir, compare_round(args.expected, args.root, sub_dir)))
        if not checked:
            raise Mismatch("no expected output in %s" % args.expected)
        if args.stdout:
            compare_stdout(args.expected, args.stdout)
            checked.append("stdout")
    except Mismatch as mismatch:
        print("compare: MISMATCH: %s" % mismatch, file=sys.stderr)
        return 1
    print("compare: match: " + ", ".join(checked))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
