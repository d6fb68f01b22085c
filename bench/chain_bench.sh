#!/usr/bin/env bash
# The chain of shops on a PostgreSQL 15 server of the benchmark's own (initdb in a scratch folder,
# its socket there, the server's defaults otherwise, fsync included), in one run:
#   - the first publication of a shop of 100,000 movies and a 100,000-line history (71 MB), next
#     to psql's \copy of the same rows exported as CSV into the same tables, in one transaction,
#     the two taking turns; the publisher's peak memory;
#   - a publication after one rental (one record rewritten in place, one line added), 20 times;
#   - the chain's catalogue over three shops of 100,000 movies each (their catalogues overlapping
#     by half: 200,000 titles): its start and memory, and wrk's latency at 50 keep-alive
#     connections for the first page and for a search;
#   - with publish --watch at one shop, the time from a rental written at its counter to the
#     chain's catalogue showing it, 10 times;
#   - publish killed (SIGKILL) at 10 random moments of that large first publication and at 10 of
#     a later one (1,000 records changed, 10,000 lines added); after each the next run completes,
#     and the shop restored from the database into an empty folder compares equal (cmp).
#   chain_bench.sh [build] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_history_make")"
programs=/usr/lib/postgresql/15/bin
for tool in psql wrk curl python3 /usr/bin/time "$programs/initdb"; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d)
serve=""
watch=""
as_server() {
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=postgres --regid=postgres --init-groups "$@"; else "$@"; fi
}
cleanup() {
    [ -n "$watch" ] && kill "$watch" 2>/dev/null || true
    [ -n "$serve" ] && kill "$serve" 2>/dev/null || true
    wait 2>/dev/null || true
    as_server "$programs/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] && chown postgres "$work"

as_server "$programs/initdb" -D "$work/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
echo "listen_addresses = ''" >>"$work/data/postgresql.conf"
as_server "$programs/pg_ctl" -D "$work/data" -w -l "$work/server.log" -o "-k $work" start >/dev/null
sql() { PGOPTIONS='-c client_min_messages=warning' psql -X -q -A -t -h "$work" -U postgres "$@"; }
sql -d postgres -c "CREATE DATABASE chain" -c "CREATE DATABASE peer"
chain="postgresql:///chain?host=$work&user=postgres"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
largest() { sort -n | tail -1; }
# Seconds since the epoch, to the microsecond.
now() { date +%s.%N; }
elapsed_ms() { echo "($2 - $1) * 1000" | bc -l | xargs printf '%.1f\n'; }

for shop in a b c; do mkdir -p "$work/$shop"; done
"$make" "$work/a" 100000 100000 1
"$make" "$work/b" 100000 100000 50001
"$make" "$work/c" 100000 100000 100001
cat "$work"/*/nuevas.mto "$work"/*/merlanto.log >/dev/null
echo "== a shop of 100,000 movies ($(stat -c %s "$work/a/nuevas.mto") bytes), 1,000 members, \
100,000 history lines ($(stat -c %s "$work/a/merlanto.log") bytes)"

# The first publication, and the peer's load of the same rows: the tables made by a
# publication of an empty shop, then the rows exported as CSV by psql itself.
mkdir -p "$work/empty" && touch "$work/empty/nuevas.mto" "$work/empty/juegos.mto" "$work/empty/socios.mto"
(cd "$work/empty" && "$merlanto" publish --shop Vacia --database "postgresql:///peer?host=$work&user=postgres" >/dev/null)
(cd "$work/a" && "$merlanto" publish --shop Centro --database "$chain" >/dev/null)
for table in movies members history_lines; do
    sql -d chain -c "\\copy merlanto.$table TO '$work/$table.csv' CSV"
done
load_peer() {
    sql -d peer -c "TRUNCATE merlanto.movies, merlanto.members, merlanto.history_lines"
    local start end
    start=$(now)
    sql -d peer -1 -c "\\copy merlanto.movies FROM '$work/movies.csv' CSV" \
        -c "\\copy merlanto.members FROM '$work/members.csv' CSV" \
        -c "\\copy merlanto.history_lines FROM '$work/history_lines.csv' CSV"
    end=$(now)
    elapsed_ms "$start" "$end"
}
publish_fresh() {
    sql -d chain -c "DROP SCHEMA merlanto CASCADE"
    rm -f "$work/a/merlanto.shop"
    (cd "$work/a" && /usr/bin/time -f "%e %M" -o "$work/time" "$merlanto" publish --shop Centro --database "$chain" >/dev/null)
    read -r taken memory <"$work/time"
    echo "$(echo "$taken * 1000" | bc) $memory"
}
echo "CSV for the peer: $(cat "$work"/movies.csv "$work"/members.csv "$work"/history_lines.csv | wc -c) bytes"
: >"$work/ours"
: >"$work/peer"
for turn in 1 2 3 4 5; do
    publish_fresh >>"$work/ours"
    load_peer >>"$work/peer"
done
ours=$(awk '{ print $1 }' "$work/ours" | median)
peer=$(median <"$work/peer")
echo "first publication: median ${ours} ms (turns: $(awk '{ printf "%s ", $1 }' "$work/ours")), peak memory $(awk '{ print $2 }' "$work/ours" | largest) kB"
echo "psql \\copy of the same rows as CSV, one transaction: median ${peer} ms (turns: $(tr '\n' ' ' <"$work/peer"))"
echo "publish / psql: $(echo "$ours / $peer" | bc -l | xargs printf '%.2f') (target at most 1.5)"

# A rental at the counter, as the counter writes it: the movie's record rewritten in place (its
# status), and its history line added; then one publication.
rent() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
folder, record, status = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
with open(folder + "/nuevas.mto", "r+b") as movies:
    movies.seek(record * 1431 + 1230)
    movies.write(bytes([len(status)]) + status)
with open(folder + "/merlanto.log", "a") as log:
    log.write('{"time":"2026-03-03T10:00:00+01:00","action":"rental","file":"nuevas.mto","record":%d}\n' % record)
PY
}
: >"$work/incremental"
for turn in $(seq 20); do
    status=$([ $((turn % 2)) = 1 ] && echo Alquilada || echo Disponible)
    rent "$work/a" $((turn * 4001)) "$status"
    start=$(now)
    (cd "$work/a" && "$merlanto" publish --database "$chain" >/dev/null)
    end=$(now)
    elapsed_ms "$start" "$end" >>"$work/incremental"
done
echo "publication after one rental: median $(median <"$work/incremental") ms, largest $(largest <"$work/incremental") ms over 20 (target at most 100 ms)"

# The chain's catalogue over three shops.
(cd "$work/b" && "$merlanto" publish --shop Norte --database "$chain" >/dev/null)
(cd "$work/c" && "$merlanto" publish --shop Sur --database "$chain" >/dev/null)
echo "== the chain's catalogue: 3 shops of 100,000 movies, 200,000 titles"
start=$(now)
"$merlanto" serve --database "$chain" --listen 127.0.0.1:0 2>"$work/serve.err" &
serve=$!
until grep -q 'listening on' "$work/serve.err"; do sleep 0.02; done
end=$(now)
port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/serve.err" | grep -o '[0-9]*$')
base="http://127.0.0.1:$port"
status() { grep -E "^$1:" "/proc/$serve/status" | awk '{print $2}'; }
echo "start to listening: $(elapsed_ms "$start" "$end" | tr -d '\n') ms; VmRSS $(status VmRSS) kB, VmHWM $(status VmHWM) kB"
for path in "/" "/?q=pelicula+12345"; do
    curl -sf -o /dev/null "$base$path"
    wrk -t2 -c50 -d"${seconds}s" --latency "$base$path" >"$work/wrk.out"
    p50=$(awk '$1 == "50%" { print $2 }' "$work/wrk.out")
    p99=$(awk '$1 == "99%" { print $2 }' "$work/wrk.out")
    rate=$(awk '/Requests\/sec/ { print $2 }' "$work/wrk.out")
    echo "wrk $path: median $p50, 99th percentile $p99 (target at most 50 ms), $rate requests/s"
done
echo "after the load: VmRSS $(status VmRSS) kB, VmHWM $(status VmHWM) kB"

# publish --watch at the first shop, and rentals at its counter, until the catalogue shows each.
(cd "$work/a" && exec "$merlanto" publish --watch --database "$chain" 2>"$work/watch.err") &
watch=$!
until grep -q 'watching' "$work/watch.err"; do sleep 0.02; done
shown() {
    curl -s "$base/api/movies?q=numero+$1&shop=Centro" | python3 -c '
import json, sys
code, wanted = int(sys.argv[1]), sys.argv[2] == "true"
for item in json.load(sys.stdin)["items"]:
    if item["code"] == code:
        for shop in item["shops"]:
            if shop["shop"] == "Centro":
                sys.exit(0 if shop["available"] == wanted else 1)
sys.exit(1)' "$1" "$2"
}
: >"$work/shown"
for turn in $(seq 10); do
    record=$((turn * 7919))
    code=$((record + 1))
    rent "$work/a" "$record" Alquilada
    start=$(now)
    until shown "$code" false; do sleep 0.01; done
    end=$(now)
    elapsed_ms "$start" "$end" >>"$work/shown"
done
echo "rental at a counter to the chain's catalogue, with publish --watch: median $(median <"$work/shown") ms, largest $(largest <"$work/shown") ms over 10 (target at most 2000 ms)"

# Kills in the middle of the large publications: after each set, the next run completes and the
# database holds the folder, byte for byte.
kill -TERM "$watch"
wait "$watch" 2>/dev/null || true
watch=""
restored_equal() {
    rm -rf "$work/restored" && mkdir "$work/restored"
    "$merlanto" restore --database "$chain" --shop Centro -C "$work/restored" >/dev/null
    for file in nuevas.mto juegos.mto socios.mto merlanto.log; do
        cmp -s "$work/a/$file" "$work/restored/$file" || { echo "$file differs" >&2; return 1; }
    done
}
# Ten runs, each killed at a random moment within most of SPAN_MS (each after CHANGE, when
# given); how many were cut.
kill_during() {
    local cuts=0
    for turn in $(seq 10); do
        [ -n "${2:-}" ] && "$2"
        (cd "$work/a" && exec "$merlanto" publish --shop Centro --database "$chain" >/dev/null 2>&1) &
        local publisher=$!
        sleep "$(python3 -c "import random; print(random.uniform(0.02, $1 / 1000 * 0.9))")"
        if kill -KILL "$publisher" 2>/dev/null; then cuts=$((cuts + 1)); fi
        wait "$publisher" 2>/dev/null || true
    done
    echo "$cuts"
}
sql -d chain -c "DROP SCHEMA merlanto CASCADE"
rm -f "$work/a/merlanto.shop"
first_cuts=$(kill_during "$ours")
(cd "$work/a" && "$merlanto" publish --shop Centro --database "$chain" >/dev/null)
if restored_equal; then first_equal=equal; else first_equal=DIFFERENT; fi
# A later publication's worth: 1,000 movies rented or given back all over the file, 10,000 lines.
turn_of_changes=0
change_the_shop() {
    turn_of_changes=$((turn_of_changes + 1))
    python3 - "$work/a" "$turn_of_changes" <<'PY'
import sys
folder, turn = sys.argv[1], int(sys.argv[2])
status = b"Alquilada" if turn % 2 else b"Disponible"
with open(folder + "/nuevas.mto", "r+b") as movies:
    for record in range(turn % 100, 100000, 100):
        movies.seek(record * 1431 + 1230)
        movies.write(bytes([len(status)]) + status)
with open(folder + "/merlanto.log", "a") as log:
    for n in range(10000):
        log.write('{"time":"2026-03-04T10:00:00+01:00","turn":%d,"n":%d}\n' % (turn, n))
PY
}
change_the_shop
start=$(now)
(cd "$work/a" && "$merlanto" publish --database "$chain" >/dev/null)
end=$(now)
later_ms=$(elapsed_ms "$start" "$end")
later_cuts=$(kill_during "$later_ms" change_the_shop)
(cd "$work/a" && "$merlanto" publish --database "$chain" >/dev/null)
if restored_equal; then later_equal=equal; else later_equal=DIFFERENT; fi
echo "publish killed during the first publication: $first_cuts of 10 runs cut; then completed, restored and compared: $first_equal"
echo "publish killed during later ones (1,000 records and 10,000 lines each, ${later_ms} ms uncut): $later_cuts of 10 runs cut; then completed, restored and compared: $later_equal"
