#!/usr/bin/env bash
# Configures and builds the program in a release build folder of its own (no tests, no
# benchmarks), showing the compiler's output only when something fails.
#   quiet-build.sh BUILD_DIR [CMAKE_OPTION...] -j JOBS
set -euo pipefail
build_dir=$1
shift
configure=()
while [ $# -gt 0 ] && [ "$1" != -j ]; do
    configure+=("$1")
    shift
done
jobs=${2:-2}

mkdir -p "$build_dir"
log=$build_dir/build.log
if ! {
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DMERLANTO_TESTS=OFF \
        -DMERLANTO_BENCH=OFF "${configure[@]}" &&
        cmake --build "$build_dir" -j "$jobs"
} >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; its output is in $log" >&2
    exit 1
fi
