#!/usr/bin/env bash
# The everyday test loop on two cores: `make test` on a tree that is already built, with
# `taskset -c 0,1` as on a 2-core machine (make's JOBS then defaults to 2). One untimed run first
# builds whatever a run needs; then each timed run, with the tests' own slowest five.
#   make_test_bench.sh [build] [runs] [tree]
# build is not used (make test builds into the tree's own build/); tree is the source tree to
# time, by default this one (another clone measures another commit the same way).
set -euo pipefail
runs=${2:-3}
tree=$(realpath "${3:-$(dirname "$0")/..}")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

echo "== make test in $tree ($(git -C "$tree" log --oneline -1)), on cores 0 and 1"
(cd "$tree" && taskset -c 0,1 make test >"$log" 2>&1) || {
    tail -n 30 "$log"
    exit 1
}
for run in $(seq "$runs"); do
    start=$(date +%s.%N)
    status=0
    (cd "$tree" && taskset -c 0,1 make test >"$log" 2>&1) || status=$?
    end=$(date +%s.%N)
    result=$(grep -a 'tests passed' "$log" || echo "no summary")
    printf 'run %d: %.1f s  (%s; status %d; load average %s)\n' "$run" \
        "$(echo "$end - $start" | bc)" "$result" "$status" "$(cut -d' ' -f1 /proc/loadavg)"
    # sed reads to the end, so that sort is never cut off (a broken pipe would end the script).
    grep -aE 'Test +#[0-9]+: .* sec$' "$log" | awk '{print $(NF-1), $4}' | sort -rn |
        sed -n '1,5s/^/    /p'
done
