#!/usr/bin/env bash
# The catalogue's figures on shops with a real vocabulary (catalogue_shop_make and Debian's
# Spanish word list), all in one run:
#  - start and memory: at 10,000, 100,000, 300,000 and 1,000,000 movies, the time from the start
#    until the server listens (its first pages ready), until its first search is answered (the
#    words are indexed once it listens), its resident memory then, and its peak (VmHWM) after the
#    re-reads below;
#  - a change shown: at 300,000 and 1,000,000 movies, the time from a rental (a status rewritten
#    in place, as a counter does) and from a movie appended until the catalogue's answers change;
#  - queries from a single client over HTTP at 1,000,000 movies (wrk, one connection): a word that
#    many movies hold, a one-digit prefix, no match, a deep page, and the orders newest and
#    available first alone, with a word and on deep pages;
#  - the shelf's own query times next to sqlite3's FTS5 on the same movies (catalogue_query_bench);
#  - a customer's p50 and p99 with and without 300 connections from 127.0.0.2-6 that trickle
#    their request heads, at 100,000 movies.
# The server runs on cores 0 and 1, the clients on 2 and 3.
#   catalogue_figures.sh [build] [words]
set -euo pipefail
build=$(realpath "${1:-build-bench}")
words=${2:-/usr/share/dict/spanish}
merlanto="$build/merlanto"
make="$build/bench/catalogue_shop_make"
query_bench="$build/bench/catalogue_query_bench"
work=$(mktemp -d)
server=""
trickler=""
cleanup() {
    [ -n "$trickler" ] && kill "$trickler" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for tool in wrk python3 taskset curl; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh bench)" >&2; exit 1; }
done
[ -r "$words" ] || { echo "$words is needed (Debian's wspanish)" >&2; exit 1; }

status() { grep -E "^$1:" "/proc/$server/status" | awk '{print $2}'; }

# Starts the server on the shop in $1; sets server, port, started (seconds until it listened) and
# searched (seconds until its first search was answered).
start() {
    local shop=$1
    cat "$shop/nuevas.mto" >/dev/null
    local began
    began=$(date +%s.%N)
    (cd "$shop" && exec taskset -c 0,1 "$merlanto" serve --listen 127.0.0.1:0 \
        >/dev/null 2>"$work/serve.err") &
    server=$!
    until grep -q 'listening on' "$work/serve.err" 2>/dev/null; do sleep 0.01; done
    local ended
    ended=$(date +%s.%N)
    port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/serve.err" | grep -o '[0-9]*$')
    curl -sf -o /dev/null "http://127.0.0.1:$port/api/movies?q=comedia"
    local answered
    answered=$(date +%s.%N)
    started=$(python3 -c "print(f'{$ended - $began:.2f}')")
    searched=$(python3 -c "print(f'{$answered - $began:.2f}')")
}

stop() {
    kill "$server"
    wait "$server" 2>/dev/null || true
    server=""
}

# Seconds from a change of the movies file until the answers' tag changes.
change() {
    python3 - "$port" "$1/nuevas.mto" "$2" "$3" <<'PY'
import os, sys, time, urllib.request
port, path, record, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
url = f"http://127.0.0.1:{port}/api/movies?q=zzzzqx"
def tag():
    with urllib.request.urlopen(url) as answer:
        return answer.headers["ETag"]
before = tag()
size = 1431
with open(path, "r+b") as f:
    if mode == "rental":
        f.seek(record * size + 1230)
        old = f.read(11)
        new = b"\x09Alquilada" if old[1:10] != b"Alquilada" else b"\x0aDisponible"
        f.seek(record * size + 1230)
        f.write(new.ljust(11, b"\0"))
    else:
        f.seek(record * size)
        data = f.read(size)
        f.seek(0, 2)
        f.write(data)
    f.flush()
    os.fsync(f.fileno())
began = time.monotonic()
while tag() == before and time.monotonic() - began < 20:
    time.sleep(0.005)
print(f"{time.monotonic() - began:.2f}")
PY
}

latency() {
    local out
    out=$(taskset -c 2,3 wrk -t1 -c1 -d"${2:-5}s" --latency "$1")
    printf 'p50 %8s  p99 %8s  %9s req/s' "$(awk '$1 == "50%" {print $2}' <<<"$out")" \
        "$(awk '$1 == "99%" {print $2}' <<<"$out")" "$(awk '/^Requests\/sec/ {print $2}' <<<"$out")"
}

echo "== $(nproc) cores here; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== start, memory and a change shown"
printf '%10s %8s %10s %10s %9s %18s %18s\n' movies start "searched" "VmRSS MB" "peak MB" "rental shown s" "appended shown s"
for count in 10000 100000 300000 1000000; do
    mkdir -p "$work/shop-$count"
    "$make" "$work/shop-$count" "$count" "$words"
    start "$work/shop-$count"
    rss=$(( $(status VmRSS) / 1024 ))
    rentals=""
    appends=""
    for n in 1 2 3; do
        rentals+="$(change "$work/shop-$count" $((count / 2)) rental) "
        appends+="$(change "$work/shop-$count" $((count / 3)) append) "
    done
    printf '%10s %7ss %9ss %10s %9s %18s %18s\n' "$count" "$started" "$searched" "$rss" \
        "$(( $(status VmHWM) / 1024 ))" "$rentals" "$appends"
    if [ "$count" -eq 1000000 ]; then
        echo "== one client over HTTP at $count movies"
        base="http://127.0.0.1:$port/api/movies"
        for question in "q=comedia" "q=1" "q=zzzzqx" "page=10000" "q=19&page=5000" \
            "sort=newest" "sort=newest&page=10000" "q=comedia&sort=newest" \
            "q=comedia&sort=newest&page=1000" "q=1&sort=newest&page=7000" "sort=available" \
            "sort=available&page=10000" "q=comedia&sort=available&page=1000"; do
            printf '%-36s %s\n' "$question" "$(latency "$base?$question")"
        done
        stop
        echo "== the shelf's queries next to sqlite3's FTS5, same movies, same run"
        (cd "$work/shop-$count" && taskset -c 2,3 "$query_bench" 300)
    else
        if [ "$count" -eq 100000 ]; then
            echo "== a customer at $count movies, alone and beside 300 slow clients"
            customer="http://127.0.0.1:$port/api/movies?q=comedia"
            printf '%-22s %s\n' "alone" "$(latency "$customer" 10)"
            python3 - "$port" <<'PY' &
import socket, sys, time
port = int(sys.argv[1])
held = []
for i in range(300):
    s = socket.socket()
    s.bind((f"127.0.0.{2 + i % 5}", 0))
    s.connect(("127.0.0.1", port))
    s.send(b"GET / HTTP/1.1\r\nHo")
    held.append(s)
while True:
    # A byte now and then, each head never finished; a dropped one comes back.
    for i, s in enumerate(held):
        try:
            s.send(b"x")
        except OSError:
            n = socket.socket()
            n.bind((f"127.0.0.{2 + i % 5}", 0))
            n.connect(("127.0.0.1", port))
            n.send(b"GET / HTTP/1.1\r\nHo")
            held[i] = n
    time.sleep(1)
PY
            trickler=$!
            sleep 2
            printf '%-22s %s\n' "beside 300 slow" "$(latency "$customer" 10)"
            kill "$trickler"
            wait "$trickler" 2>/dev/null || true
            trickler=""
        fi
        stop
    fi
    rm -rf "$work/shop-$count"
done
