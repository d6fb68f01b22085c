#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers, then runs each for a number of seconds
# from its seeds. A crash, a sanitizer report or a failed check fails the run and leaves the
# input that caused it in the build folder.
#   run-fuzzers.sh SOURCE_DIR BUILD_DIR CLANGXX SECONDS_PER_TARGET [BUILD_JOBS]
set -euo pipefail
source_dir=$(realpath "$1")
# Absolute, since each target runs from inside the build folder.
build_dir=$(realpath -m "$2")
clangxx=$3
seconds=${4:-10}
jobs=${5:-$(nproc)}

# Every fuzz_*.cpp of the fuzz folder is a target of the same name.
targets=()
for source in "$source_dir"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
done

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMERLANTO_FUZZ=ON -DMERLANTO_TESTS=OFF -DMERLANTO_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}" >/dev/null

status=0
for target in "${targets[@]}"; do
    corpus="$build_dir/corpus/$target"
    mkdir -p "$corpus"
    seeds="$source_dir/tests/fuzz/seeds/${target#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    echo "== $target (${seconds}s)"
    if ! (cd "$build_dir" && "./tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
            -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 12); then
        status=1
    fi
done
exit $status
