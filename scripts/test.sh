#!/usr/bin/env bash
# Builds the project and runs every test: a Release build, then a build under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"

# Every C and C++ file must be as clang-format (with the tree's .clang-format) leaves it.
unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run --Werror "$root/$file" > /dev/null 2>&1 || unformatted+=("$file")
done < <(git -C "$root" ls-files -z -- '*.c' '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
  for file in "${unformatted[@]}"; do echo "test.sh: $file is not formatted; run clang-format -i $file" >&2; done
  exit 1
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON > /dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
# Full unwinding lets leak reports name the MPI transport modules that are unloaded at exit.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" -LE no_sanitizer
