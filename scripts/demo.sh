#!/usr/bin/env bash
# Builds the job, generates a small road-like graph into the round-1 input directory of a fresh
# cluster root, and runs both rounds with 4 workers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$root/build" -j "$jobs" --target partition_job generate_graph

export CLUSTER_FS_ROOT=${CLUSTER_FS_ROOT:-/tmp/cluster-fs}
rm -rf "$CLUSTER_FS_ROOT/OL_STR_input"
mkdir -p "$CLUSTER_FS_ROOT/OL_STR_input"
"$root/build/tools/generate_graph" --out "$CLUSTER_FS_ROOT/OL_STR_input" --vertices 20000 --files 4 --seed 7

mpiexec.mpich -n 4 "$root/build/run/partition_job"

echo
echo "Round-1 part files (cluster /OL_STR_parted) and round-2 part files (cluster /OL_STR_rnd2):"
ls -l "$CLUSTER_FS_ROOT/OL_STR_parted" "$CLUSTER_FS_ROOT/OL_STR_rnd2"
echo
echo "First lines of $CLUSTER_FS_ROOT/OL_STR_rnd2/part_0:"
head -n 3 "$CLUSTER_FS_ROOT/OL_STR_rnd2/part_0"
