#!/usr/bin/env bash
# A counter waiting for a record lock another process holds (Buscar pelicula while nuevas.mto
# is locked): the CPU it uses and how often it wakes over 10 s of waiting, and the time from
# SIGTERM to its end.
#   lock_wait_bench.sh [build]
set -euo pipefail
build=${1:-build}
driver="$(realpath "$build/bench/pty_driver")"
holder="$(realpath "$build/bench/hold_lock")"
program="$(realpath "$build/merlanto")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > nuevas.mto
: > juegos.mto
: > socios.mto
echo "== a counter waiting 10 s for another's lock (TERM=xterm-256color)"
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
idle 10000
mark lock_wait_10s
idle 20000
SCRIPT
driving=$!
sleep 0.8
"$holder" nuevas.mto 40 &
holding=$!
sleep 13
counter=$(pgrep -n -f "^$program\$")
before=$(date +%s%N)
kill -TERM "$counter"
# Ended once it is gone or a zombie its driver has not reaped yet.
while [ -e "/proc/$counter" ] && [ "$(awk '{print $3}' "/proc/$counter/stat" 2>/dev/null)" != Z ]; do
    sleep 0.001
done
after=$(date +%s%N)
wait "$driving" || true
grep -E '^(waiting_began|lock_wait_10s) ' driver.txt
echo "sigterm_to_end_ms=$(( (after - before) / 1000000 ))"
kill "$holding" 2>/dev/null || true
