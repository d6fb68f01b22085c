#!/usr/bin/env bash
# The first run of a fresh clone on two cores: the time from `make run` to the program's first
# screen (the menu bar), with the packages already present. Each run clones the committed tree
# into an empty folder, so nothing of an earlier build is reused.
#   first_run_bench.sh [build] [runs]   (build is not used: each run builds its own)
set -euo pipefail
runs=${2:-3}
repo="$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)"
work=$(mktemp -d)
socket="first-run-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== make run on a fresh clone, on cores 0 and 1 (as a 2-core machine: 2 jobs)"
for run in $(seq "$runs"); do
    rm -rf "$work/clone"
    git clone -q "$repo" "$work/clone"
    start=$(date +%s.%N)
    tmux -L "$socket" new-session -d -x 80 -y 25 \
        "cd '$work/clone' && taskset -c 0,1 make run JOBS=2; sleep 60"
    until tmux -L "$socket" capture-pane -p | grep -q ' Nuevo '; do sleep 0.05; done
    end=$(date +%s.%N)
    tmux -L "$socket" kill-server
    echo "run $run: first screen after $(echo "$end - $start" | bc) s"
done
