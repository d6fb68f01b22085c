#!/usr/bin/env bash
# Runs every benchmark script of bench/ against a build folder (default: build); each script
# runs its own programs and prints its figures.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
for script in bench/*_bench.sh; do
    echo "### $script"
    "$script" "$build"
done
