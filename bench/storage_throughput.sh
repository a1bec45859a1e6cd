#!/bin/sh
# Runs the storage throughput benchmark in a fresh cluster root under /tmp, removed afterwards.
# Usage: bench/storage_throughput.sh BUILD_DIR [MEGABYTES]
set -eu
build=${1:?usage: $0 BUILD_DIR [MEGABYTES]}
root=$(mktemp -d /tmp/storage-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
"$build/bench/storage_throughput" "$root" "${2:-1000}"
