#!/usr/bin/env bash
# Command-line figures on shops of 10,000, 100,000 and 300,000 movies (page cache warm), measured
# side by side with their peers in one run: the import of the export's CSV next to sqlite3's
# `.import` of the same file into a new database, the JSON export next to `sqlite3 -json` of the
# same movies written to a file, `merlanto history --movie CODE` on a history of 100,000 lines
# next to `cat` of it; the peak memory of export, import and history at each size (flat in the
# number of records); the round trip compared byte for byte; `merlanto check` next to `cat`; and
# what the history adds to one rental.
set -euo pipefail
build=${1:-build}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_data_make")"
history_make="$(realpath "$build/bench/history_make")"
history="$(realpath "$build/bench/bench_history")"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/install-deps.sh test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds and peak resident memory (kB) of one command.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
    read -r seconds kilobytes <"$work/time"
    echo "$seconds s, peak $kilobytes kB"
}

# Two shell commands run in turn, seven times each, so that a busy moment of the machine falls
# on both alike: the best and the median wall-clock time of each, and their ratio.
versus() {
    python3 - "$@" <<'PY'
import statistics, subprocess, sys, time
name_a, command_a, name_b, command_b, target = sys.argv[1:6]
times = {name_a: [], name_b: []}
for _ in range(7):
    for name, command in ((name_a, command_a), (name_b, command_b)):
        start = time.perf_counter()
        subprocess.run(["bash", "-c", command], stdout=subprocess.DEVNULL, check=True)
        times[name].append((time.perf_counter() - start) * 1000)
best = {name: min(t) for name, t in times.items()}
median = {name: statistics.median(t) for name, t in times.items()}
print(f"  {name_a}: best {best[name_a]:.1f} ms, median {median[name_a]:.1f} ms")
print(f"  {name_b}: best {best[name_b]:.1f} ms, median {median[name_b]:.1f} ms")
print(f"  {name_a} / {name_b} = {best[name_a] / best[name_b]:.2f} (best), "
      f"{median[name_a] / median[name_b]:.2f} (median); target at most {target}")
PY
}

for count in 10000 100000 300000; do
    shop="$work/shop-$count" out="$work/out-$count" empty="$work/empty-$count"
    mkdir -p "$shop" "$out" "$empty"
    "$make" "$shop" "$count"
    cat "$shop/nuevas.mto" >/dev/null
    echo "== $count movies ($(stat -c %s "$shop/nuevas.mto") bytes)"
    echo "export to CSV:   $(measure "$merlanto" -C "$shop" export --output "$out")" \
         "($(stat -c %s "$out/movies.csv") bytes of CSV)"
    echo "export to JSON:  $(measure "$merlanto" -C "$shop" export --format json --output "$out")"
    echo "import the CSV:  $(measure "$merlanto" -C "$empty" import movies "$out/movies.csv")"
    if cmp -s "$shop/nuevas.mto" "$empty/nuevas.mto"; then
        echo "round trip: the imported nuevas.mto is byte for byte the original"
    else
        echo "round trip: the files DIFFER"
    fi
    "$history_make" "$shop" "$count"
    echo "history of $count lines ($(stat -c %s "$shop/merlanto.log") bytes):" \
         "--movie $(measure "$merlanto" -C "$shop" history --movie 5000)," \
         "all $(measure "$merlanto" -C "$shop" history)"
    if [ "$count" != 10000 ]; then
        db="$work/movies-$count.db"
        sqlite3 "$db" ".import --csv $out/movies.csv movies"
        echo "import next to sqlite3 .import of the same CSV into a new database:"
        versus "merlanto import" \
            "rm -rf '$empty' && mkdir '$empty' && '$merlanto' -C '$empty' import movies '$out/movies.csv'" \
            "sqlite3 .import" \
            "rm -f '$work/new.db' && sqlite3 '$work/new.db' '.import --csv $out/movies.csv movies'" \
            1.0
        echo "JSON export next to sqlite3 -json of the same movies into a file:"
        versus "merlanto export --format json" \
            "'$merlanto' -C '$shop' export --format json --output '$out'" \
            "sqlite3 -json" \
            "sqlite3 -json '$db' 'select * from movies' >'$out/sqlite.json'" \
            1.0
        rm -f "$db" "$work/new.db"
    fi
    if [ "$count" = 100000 ]; then
        cat "$shop/merlanto.log" >/dev/null
        echo "history --movie CODE on 100,000 lines next to cat of the history:"
        versus "merlanto history --movie 5000" "'$merlanto' -C '$shop' history --movie 5000" \
            "cat" "cat '$shop/merlanto.log'" 10
        echo "check next to cat of the movies file:"
        versus "merlanto check" "'$merlanto' -C '$shop' check" \
            "cat" "cat '$shop/nuevas.mto'" 2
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
