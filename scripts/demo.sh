#!/usr/bin/env bash
# Builds the job, puts a graph into the round-1 input directory of a fresh cluster root, runs both
# rounds and draws the finished run as a picture.
#   scripts/demo.sh [--generated N] [--workers W]
# By default the graph is the New York road network of data/ and W is 4; --generated N makes a
# road-like graph of N vertices instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/demo.sh [--generated N] [--workers W]"
generated=""
workers=4
while [ $# -gt 0 ]; do
  case "$1" in
    --generated) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; generated=$2; shift 2 ;;
    --workers) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; workers=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
for number in "$workers" ${generated:+"$generated"}; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "demo.sh: $number is not a positive number" >&2; exit 2; }
done

"$root/scripts/install_deps.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$root/build" -j "$jobs" --target partition_job generate_graph
input_dir=$(sed -n 's/^ROUND1_INPUT_DIR:[A-Z]*=//p' "$root/build/CMakeCache.txt")
[ -n "${input_dir#/}" ] || { echo "demo.sh: the build sets no round-1 input directory" >&2; exit 1; }

export CLUSTER_FS_ROOT=${CLUSTER_FS_ROOT:-/tmp/cluster-fs}
local_input="$CLUSTER_FS_ROOT/${input_dir#/}"
rm -rf "$local_input"
mkdir -p "$local_input"
if [ -n "$generated" ]; then
  title="Generated road-like graph"
  "$root/build/tools/generate_graph" --out "$local_input" --vertices "$generated" --files 4 --seed 7
else
  title="New York road network"
  graph="$root/data/usa-road-d-ny"
  (cd "$root/data" && sha256sum --quiet -c <(grep ' usa-road-d-ny/' SHA256SUMS))
  for packed in "$graph"/part_*.gz; do
    name=$(basename "$packed" .gz)
    gzip -dc "$packed" > "$local_input/$name"
  done
  echo "Decompressed $graph into $local_input"
fi

mpiexec.mpich -n "$workers" "$root/build/run/partition_job"

echo
echo "Round-1 part files (cluster /OL_STR_parted) and round-2 part files (cluster /OL_STR_rnd2):"
ls -l "$CLUSTER_FS_ROOT/OL_STR_parted" "$CLUSTER_FS_ROOT/OL_STR_rnd2"
echo
echo "First lines of $CLUSTER_FS_ROOT/OL_STR_rnd2/part_0:"
head -n 3 "$CLUSTER_FS_ROOT/OL_STR_rnd2/part_0"
echo
mkdir -p "$root/out"
/usr/bin/python3 "$root/tools/draw_run.py" --root "$CLUSTER_FS_ROOT" --input "$input_dir" --title "$title" \
  --out "$root/out/demo-run.png"
