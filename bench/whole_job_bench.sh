#!/bin/bash
# The whole job (round 1, then round 2) on a generated road-like graph with 1, 2 and 4 workers:
# wall time, the master's phase lines of both rounds and every worker's peak resident memory.
#   bench/whole_job_bench.sh BUILD_DIR [VERTICES] [WORKER COUNTS...]
set -euo pipefail
build=${1:?build directory}
vertices=${2:-2000000}
shift $(( $# >= 2 ? 2 : 1 ))
workers=("$@")
[ ${#workers[@]} -eq 0 ] && workers=(1 2 4)

root=$(mktemp -d /tmp/whole_job_bench_XXXXXX)
trap 'rm -rf "$root"' EXIT
export CLUSTER_FS_ROOT=$root

# The job reads the compiled-in round-1 directory, /OL_STR_input by default.
"$build/tools/generate_graph" --out "$root/OL_STR_input" --vertices "$vertices" --neighbours 3 --files 8 --seed 7 \
    --negative-share 0.1 > /dev/null
bytes=$(cat "$root"/OL_STR_input/part_* | wc -c)
entries=$(cut -f2 "$root"/OL_STR_input/part_* | wc -w)
echo "graph: $vertices vertices, $((entries / 2)) adjacency entries, $bytes bytes of text in 8 files"

# Runs PROGRAM with N workers; every worker's peak resident memory goes to its own file, since the
# launcher may interleave what several workers print at once.
measured() {
    rm -f "$root"/rss.*
    mpiexec -n "$1" sh -c '/usr/bin/time -f "peak RSS: %M kB" -o "$0/rss.$PMI_RANK" "$1"' "$root" "$2"
}
peaks() { for f in "$root"/rss.*; do echo "worker ${f##*.} $(cat "$f")"; done | sort -n -k2; }
peak_sum() { cat "$root"/rss.* | sed -n 's/^peak RSS: \([0-9]*\) kB$/\1/p' | paste -sd+ | bc; }

for w in "${workers[@]}"; do
    start=$(date +%s.%N)
    out=$(measured "$w" "$build/run/partition_job")
    end=$(date +%s.%N)
    echo "== $w worker(s): wall $(echo "$end - $start" | bc) s"
    # Round 1 prints its phase lines first, round 2 after its "Splitting" line.
    echo "$out" | grep -E ' : [0-9.]+ seconds$|SYNC done|^Worker 0: "/OL_STR_parted' |
        sed 's/^Worker 0: .*/-- round 2/' | sed '1i -- round 1'
    echo "$out" | grep -E '^[0-9]+: num_blocks=' | sort -n | paste -sd' '
    peaks
    peak_kb=$(peak_sum)
    echo "peak RSS summed over workers: $peak_kb kB = $(echo "$peak_kb * 1024 / $vertices" | bc) bytes per vertex"
    # Round 2 once more on the part files just written, for its own peak.
    out=$(measured "$w" "$build/bench/round2_bench_job")
    peak_kb=$(peak_sum)
    echo "round 2 alone: $(echo "$out" | grep 'Total Computational' ), peak RSS summed $peak_kb kB" \
        "= $(echo "$peak_kb * 1024 / $vertices" | bc) bytes per vertex"
done
