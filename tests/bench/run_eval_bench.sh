#!/bin/sh
# Builds the evaluation benchmark against the engine library of a Release
# build directory and runs it.
#   tests/bench/run_eval_bench.sh [BUILD_DIR [GAMES [PASSES]]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target vexal -j6 >/dev/null 2>&1 || { echo "building the library in $build failed" >&2; exit 1; }
flags="-std=c++20 -O3 -DNDEBUG -Wall -Wextra -I$root -I$root/tests"
case "$(grep -s '^VEXAL_M32:BOOL=ON' "$build/CMakeCache.txt" || true)" in
  ?*) flags="$flags -m32" ;;
esac
g++ $flags "$root/tests/bench/eval_bench.cpp" "$build/libvexal.a" -o "$build/eval_bench"
"$build/eval_bench" "${2:-40}" "${3:-50}"
