#!/usr/bin/env bash
# Command-line figures on a shop of 100,000 movies (143 MB, page cache warm): export to CSV and
# import of that CSV into an empty folder, each with its time and peak memory (and the same at
# 10,000 and 300,000 movies, to show the memory does not grow with the file); the files after
# the round trip compared; `merlanto check` next to `cat` of the movies file; and what the
# history adds to one rental.
set -euo pipefail
build=${1:-build}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_data_make")"
history="$(realpath "$build/bench/bench_history")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds and peak resident memory (kB) of one command.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
    read -r seconds kilobytes <"$work/time"
    echo "$seconds s, peak $kilobytes kB"
}

# The best of five wall-clock times of a command, in milliseconds.
best_ms() {
    python3 - "$@" <<'PY'
import subprocess, sys, time
best = None
for _ in range(5):
    start = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    elapsed = (time.perf_counter() - start) * 1000
    best = elapsed if best is None else min(best, elapsed)
print(f"{best:.1f}")
PY
}

for count in 10000 100000 300000; do
    shop="$work/shop-$count" out="$work/out-$count" empty="$work/empty-$count"
    mkdir -p "$shop" "$out" "$empty"
    "$make" "$shop" "$count"
    cat "$shop/nuevas.mto" >/dev/null
    echo "== $count movies ($(stat -c %s "$shop/nuevas.mto") bytes)"
    echo "export to CSV:  $(measure "$merlanto" export -C "$shop" --output "$out")" \
         "($(stat -c %s "$out/movies.csv") bytes of CSV)"
    echo "import the CSV: $(measure "$merlanto" import -C "$empty" movies "$out/movies.csv")"
    if cmp -s "$shop/nuevas.mto" "$empty/nuevas.mto"; then
        echo "round trip: the imported nuevas.mto is byte for byte the original"
    else
        echo "round trip: the files DIFFER"
    fi
    if [ "$count" = 100000 ]; then
        check=$(best_ms "$merlanto" check -C "$shop")
        cat_ms=$(best_ms cat "$shop/nuevas.mto")
        echo "check: $check ms, cat of the movies file: $cat_ms ms," \
             "check / cat = $(python3 -c "print(f'{$check / $cat_ms:.2f}')") (target at most 2)"
    fi
    rm -rf "$shop" "$out" "$empty"
done

echo "== the history's cost on one rental (flush included)"
"$history" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/history.json" --benchmark_out_format=json >/dev/null
python3 - "$work/history.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r["aggregate_name"] == "median"}
with_history, without = median["BM_RentalWithHistory"], median["BM_RentalWithoutHistory"]
print(f"rental rewrite with its history line {with_history:.0f} us, without {without:.0f} us:"
      f" the history adds {with_history - without:.0f} us;"
      f" the line alone {median['BM_HistoryLineAlone']:.0f} us")
PY
