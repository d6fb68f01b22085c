#!/usr/bin/env bash
# `merlanto overdue` and `merlanto report` on shops with histories of 100,000 and 1,000,000 changes
# (a year of rentals and returns with a data change now and then, about 710 bytes a line), page
# cache warm, side by side in one run with `cat` of the history and with jq reading the same
# fields of every rental and return: seven turns of each, interleaved, the best and the median
# wall-clock time, the ratio to cat, and the peak memory of each command (flat in the lines).
#   history_reading_bench.sh [build]
set -euo pipefail
build=${1:-build}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_history_make")"
command -v jq >/dev/null || { echo "jq is missing (scripts/install-deps.sh bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak_kb() {
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    cat "$work/time"
}

# The same fields overdue and report take from each counted line, read by jq.
jq_program='select(.action == "rental" or .action == "return") | [.time, .file, .record, .after.code, .after.price, .after.renterCode, .after.title] | @tsv'

for lines in 100000 1000000; do
    shop="$work/shop-$lines"
    mkdir -p "$shop"
    "$make" "$shop" "$lines"
    cd "$shop"
    cat merlanto.log >/dev/null
    echo "== a history of $(wc -l <merlanto.log) lines, $(stat -c %s merlanto.log) bytes"
    python3 - "$merlanto" "$jq_program" <<'PY'
import statistics, subprocess, sys, time
merlanto, jq_program = sys.argv[1:3]
commands = {
    "cat": ["cat", "merlanto.log"],
    "merlanto overdue": [merlanto, "overdue"],
    "merlanto report": [merlanto, "report"],
    "jq (the same fields)": ["jq", "-r", jq_program, "merlanto.log"],
}
times = {name: [] for name in commands}
for _ in range(7):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times[name].append((time.perf_counter() - start) * 1000)
cat_best = min(times["cat"])
cat_median = statistics.median(times["cat"])
for name, taken in times.items():
    best, median = min(taken), statistics.median(taken)
    print(f"  {name}: best {best:.1f} ms, median {median:.1f} ms"
          f" ({best / cat_best:.1f} x cat best, {median / cat_median:.1f} x cat median)")
print("  target: overdue and report at most 5 x cat")
PY
    for command in overdue report; do
        echo "  peak memory of merlanto $command: $(peak_kb "$merlanto" "$command") kB"
    done
    cd "$work"
    rm -rf "$shop"
done
