#!/usr/bin/env bash
# `merlanto overdue` and `merlanto report` on a shop with a history of 100,000 changes (a year
# of rentals and returns, about 70 MB), page cache warm, next to `cat` of the history: the best
# of five wall-clock times of each, and the peak memory of each command.
set -euo pipefail
build=${1:-build}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_history_make")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

peak_kb() {
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time"
}

"$make" "$work" 100000
cd "$work"
cat merlanto.log >/dev/null
echo "== a history of $(wc -l <merlanto.log) lines, $(stat -c %s merlanto.log) bytes"
cat_ms=$(best_ms cat merlanto.log)
echo "cat of the history: $cat_ms ms"
for command in overdue report; do
    ms=$(best_ms "$merlanto" "$command")
    echo "merlanto $command: $ms ms ($(python3 -c "print(f'{$ms / $cat_ms:.1f}')") x cat)," \
         "peak $(peak_kb "$merlanto" "$command") kB"
done
