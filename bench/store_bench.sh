#!/usr/bin/env bash
# Record-file figures: a lookup over 100,000 movies (143 MB, page cache warm) next to cat of the
# same file in one run, one append with its flush, and the peak memory a scan adds over the
# process's own baseline for files of different sizes.
set -euo pipefail
build=${1:-build}
bench="$(realpath "$build/bench/bench_store")"
probe="$(realpath "$build/bench/store_scan_memory")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== scan for the last movie's code next to cat, and one append"
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/figures.json" --benchmark_out_format=json
python3 - "$work/figures.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[0]: r["real_time"] for r in runs if r["aggregate_name"] == "median"}
scan, cat, start = median["BM_ScanForTheLastMovie"], median["BM_CatMoviesFile"], median["BM_CatEmptyFile"]
print(f"median scan {scan:.1f} ms, cat {cat:.1f} ms (of which {start:.1f} ms starting cat)")
print(f"scan / cat = {scan / cat:.2f}; scan / (cat - start) = {scan / (cat - start):.2f} (target at most 2)")
print(f"one append with flush: {median['BM_AppendMovie']:.0f} us")
PY

echo "== peak memory of a scan (target: at most 8 MB over the baseline, whatever the size)"
for count in 1000 10000 100000; do
    "$probe" make "$work/nuevas.mto" "$count"
    cat "$work/nuevas.mto" >/dev/null
    printf '%7d movies: ' "$count"
    "$probe" scan "$work/nuevas.mto" "$count"
done
