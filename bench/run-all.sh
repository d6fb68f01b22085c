#!/usr/bin/env bash
# Runs every benchmark of bench/ against a build folder (default: build).
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
for script in bench/*_bench.sh; do
    echo "### $script"
    "$script" "$build"
done
for program in "$build"/bench/bench_*; do
    [ -x "$program" ] || continue
    echo "### $program"
    "$program"
done
