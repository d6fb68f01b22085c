#!/usr/bin/env bash
# The input decoder's throughput on a 10 MB storm of keys, mouse reports and garbage.
set -euo pipefail
build=${1:-build}
"$build/bench/bench_decoder" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
