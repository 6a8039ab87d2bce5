#!/bin/sh
# Builds the evaluation benchmark in a Release build directory, against its
# engine library and with its flags, and runs it.
#   tests/bench/run_eval_bench.sh [BUILD_DIR [GAMES [PASSES]]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target eval_bench -j6 >/dev/null 2>&1 || { echo "building the benchmark in $build failed" >&2; exit 1; }
"$build/eval_bench" "${2:-40}" "${3:-50}"
