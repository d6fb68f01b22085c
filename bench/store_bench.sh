#!/usr/bin/env bash
# Record-file figures: a lookup over 100,000 movies (143 MB, page cache warm) with the record
# locks and without them, and the counter's movie search, next to cat of the same file, in one
# run; one append and one rental's
# rewrite with locks and flush; two processes appending 1,000 members each into one file; and the
# peak memory a scan adds over the process's own baseline for files of different sizes.
set -euo pipefail
build=${1:-build}
bench="$(realpath "$build/bench/bench_store")"
probe="$(realpath "$build/bench/store_scan_memory")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== scan for the last movie's code with and without locks next to cat; append; rewrite"
# Interleaved repetitions, so that a busy moment of the machine falls on every figure alike.
"$bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/figures.json" --benchmark_out_format=json
python3 - "$work/figures.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[0]: r for r in runs if r["aggregate_name"] == "median"}
time = {name: r["real_time"] for name, r in median.items()}
scan, bare = time["BM_ScanForTheLastMovie"], time["BM_ScanForTheLastMovieWithoutLocks"]
cat, start = time["BM_CatMoviesFile"], time["BM_CatEmptyFile"]
print(f"median scan {scan:.1f} ms with locks, {bare:.1f} ms without; cat {cat:.1f} ms (of which {start:.1f} ms starting cat)")
print(f"the locks cost {100 * (scan - bare) / bare:+.1f} % of the scan (target at most 5 %)")
print(f"scan / cat = {scan / cat:.2f}; scan / (cat - start) = {scan / (cat - start):.2f} (target at most 2)")
search, before = time["BM_MovieSearch"], time["BM_MovieSearchDecodingEach"]
print(f"the counter's movie search to the end of the file: {search:.1f} ms, {search / cat:.2f} x cat"
      f" (target at most 1.2); decoding every record first: {before:.1f} ms, {before / cat:.2f} x cat")
print(f"one append with locks and flush: {time['BM_AppendMovie']:.0f} us")
print(f"one rental's rewrite (scan to the 50th of 100 movies, check, write, flush): {time['BM_RentalRewrite']:.0f} us")
two = median["BM_TwoCopiesAppend1000Each"]
print(f"two copies appending 1,000 members each: {two['real_time']:.0f} ms, {two['kept']:.0f} of 2000 records kept")
PY

echo "== peak memory of a scan (target: at most 8 MB over the baseline, whatever the size)"
for count in 1000 10000 100000; do
    "$probe" make "$work/nuevas.mto" "$count"
    cat "$work/nuevas.mto" >/dev/null
    printf '%7d movies: ' "$count"
    "$probe" scan "$work/nuevas.mto" "$count"
done
