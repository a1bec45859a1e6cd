#!/bin/bash
# Round 1 on a generated road-like graph with 1, 2 and 4 workers: wall time, the master's phase
# lines and every worker's peak resident memory.
#   bench/round1_bench.sh BUILD_DIR [VERTICES] [WORKER COUNTS...]
set -euo pipefail
build=${1:?build directory}
vertices=${2:-2000000}
shift $(( $# >= 2 ? 2 : 1 ))
workers=("$@")
[ ${#workers[@]} -eq 0 ] && workers=(1 2 4)

root=$(mktemp -d /tmp/round1_bench_XXXXXX)
trap 'rm -rf "$root"' EXIT
export CLUSTER_FS_ROOT=$root

"$build/tools/generate_graph" --out "$root/input" --vertices "$vertices" --neighbours 3 --files 8 --seed 7 \
    --negative-share 0.1 > /dev/null
bytes=$(cat "$root"/input/part_* | wc -c)
entries=$(cut -f2 "$root"/input/part_* | wc -w)
echo "graph: $vertices vertices, $((entries / 2)) adjacency entries, $bytes bytes of text in 8 files"

for w in "${workers[@]}"; do
    start=$(date +%s.%N)
    out=$(mpiexec -n "$w" "$build/bench/round1_bench_job" /input /output)
    end=$(date +%s.%N)
    echo "== $w worker(s): wall $(echo "$end - $start" | bc) s"
    echo "$out" | grep -E 'Time|seconds'
    peak_kb=$(echo "$out" | sed -n 's/^Worker [0-9]* peak RSS: \([0-9]*\) kB$/\1/p' | paste -sd+ | bc)
    echo "$out" | grep 'peak RSS' | sort
    echo "peak RSS summed over workers: $peak_kb kB = $(echo "$peak_kb * 1024 / $vertices" | bc) bytes per vertex"
done
