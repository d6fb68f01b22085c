#!/usr/bin/env bash
# A counter waiting for a record lock another process holds (Buscar pelicula while nuevas.mto
# is locked), once the notice shows: the CPU it uses and how often it is scheduled over 30 s of
# waiting, then the system calls it makes over 30 s more (strace -c, of the counter and of any
# process it started for the wait; apart, as a trace wakes what it traces); then the time from
# SIGTERM to its end.
#   lock_wait_bench.sh [build] [program]   (program: another build of merlanto, to compare)
set -euo pipefail
build=${1:-build}
driver="$(realpath "$build/bench/pty_driver")"
holder="$(realpath "$build/bench/hold_lock")"
program="$(realpath "${2:-$build/merlanto}")"
command -v strace >/dev/null || { echo "lock_wait_bench: strace is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > nuevas.mto
: > juegos.mto
: > socios.mto
echo "== a counter waiting 60 s for another's lock (TERM=xterm-256color)"
# The other process takes the lock once the first screen is up. Listar opens on its empty
# position: two Downs to Buscar pelicula, then the code 7; the notice comes a second later.
"$driver" xterm-256color -- "$program" > driver.txt <<'SCRIPT' &
quiet 300
idle 1000
send 1b 6c
quiet 200
send 1b 4f 42
quiet 100
send 1b 4f 42
quiet 100
send 0d
quiet 200
send 37 0d
idle 1500
mark waiting_began
idle 30500
mark lock_wait_30s
idle 50000
SCRIPT
driving=$!
sleep 0.8
"$holder" nuevas.mto 90 &
holding=$!
sleep 3.5
# The counter is the driver's child; a process it starts for the wait has its command line too.
counter=$(pgrep -P "$driving" -f "^$program\$")
# What the kernel counts for the counter: CPU ticks and the times it was scheduled.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
helpers=$(pgrep -P "$counter" | tr '\n' ' ' || true)
attach=(-p "$counter")
for helper in $helpers; do attach+=(-p "$helper"); done
cpu_before=$(ticks "$counter")
switches_before=$(switches "$counter")
sleep 30
cpu_after=$(ticks "$counter")
switches_after=$(switches "$counter")
timeout -s INT 30 strace -f -c -o strace.txt "${attach[@]}" 2>/dev/null || true
hz=$(getconf CLK_TCK)
echo "processes: counter $counter${helpers:+, started for the wait: $helpers}"
echo "cpu_ms_30s=$(( (cpu_after - cpu_before) * 1000 / hz ))"
echo "context_switches_30s=$(( switches_after - switches_before ))"
echo "system calls in 30 s (strace -c):"
awk '$1 ~ /^[0-9.]+$/ && $4 ~ /^[0-9]+$/ {printf "  %-18s %8d\n", $NF, $4; rows++}
     END {if (!rows) print "  none"}' strace.txt
before=$(date +%s%N)
kill -TERM "$counter"
# Ended once it is gone or a zombie its driver has not reaped yet.
while [ -e "/proc/$counter" ] && [ "$(awk '{print $3}' "/proc/$counter/stat" 2>/dev/null)" != Z ]; do
    sleep 0.001
done
after=$(date +%s%N)
wait "$driving" || true
grep -E '^(waiting_began|lock_wait_30s) ' driver.txt
echo "sigterm_to_end_ms=$(( (after - before) / 1000000 ))"
kill "$holding" 2>/dev/null || true
