#!/usr/bin/env bash
# The chain of shops run as a chain's owner would run it, on this machine, end to end: a
# PostgreSQL server of its own; three demo shops (Centro, Norte, Sur), each with its counter
# running in tmux and `publish --watch` beside it; the chain's catalogue (`serve --database`).
# A movie is rented at Centro's counter by keys sent to it; the catalogue then shows it out at
# Centro and in at the other two, in headless chromium (a phone-sized screenshot); it is given
# back at the counter and the time until the catalogue shows it in again is taken. The chain's
# report is compared with the three shops' own, and Centro's folder is deleted, restored from the
# database and compared with cmp. Not a test and not run by make bench: a run to look at.
#   chain_acceptance.sh [build] [screenshot.png]
set -euo pipefail
build=${1:-build}
screenshot=${2:-$PWD/chain-catalogue.png}
merlanto="$(realpath "$build/merlanto")"
programs=/usr/lib/postgresql/15/bin
work=$(mktemp -d)
socket="chain-acceptance-$$"
pids=()
as_server() {
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=postgres --regid=postgres --init-groups "$@"; else "$@"; fi
}
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    as_server "$programs/pg_ctl" -D "$work/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] && chown postgres "$work"
as_server "$programs/initdb" -D "$work/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
echo "listen_addresses = ''" >>"$work/data/postgresql.conf"
as_server "$programs/pg_ctl" -D "$work/data" -w -l "$work/server.log" -o "-k $work" start >/dev/null
psql -X -q -h "$work" -U postgres -d postgres -c "CREATE DATABASE cadena"
chain="postgresql:///cadena?host=$work&user=postgres"
now() { date +%s.%N; }

# The three shops, each with its counter and its publisher.
for shop in Centro Norte Sur; do
    folder="$work/$shop"
    "$merlanto" demo "$folder" >/dev/null
    "$merlanto" -C "$folder" publish --shop "$shop" --database "$chain"
    tmux -L "$socket" -f /dev/null new-session -d -s "$shop" -x 80 -y 25 \
        "cd '$folder' && TERM=xterm-256color '$merlanto'; sleep 600"
    (cd "$folder" && exec "$merlanto" publish --watch --database "$chain" 2>>"$work/watch-$shop.log") &
    pids+=($!)
done
"$merlanto" serve --database "$chain" --listen 127.0.0.1:0 2>"$work/serve.log" &
pids+=($!)
until grep -q 'listening on' "$work/serve.log"; do sleep 0.05; done
port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/serve.log" | grep -o '[0-9]*$')
base="http://127.0.0.1:$port"
cat "$work/serve.log"

screen_of() { tmux -L "$socket" capture-pane -p -t "$1"; }
wait_screen() {
    for _ in $(seq 500); do
        screen_of "$1" | grep -qF -- "$2" && return 0
        sleep 0.02
    done
    echo "the counter at $1 never showed: $2" >&2
    screen_of "$1" >&2
    return 1
}
keys() { tmux -L "$socket" send-keys -t "$1" "${@:2}"; }
# The shop keeper's keys for a rental and for a return of a movie, waiting for each screen.
rent() {
    wait_screen "$1" "Nuevo"
    keys "$1" M-c Down Down Enter
    wait_screen "$1" "Introduzca el n° de pelicula a alquilar"
    keys "$1" "$2" Enter
    wait_screen "$1" "¿Alquilar? (S/N)"
    keys "$1" s
    wait_screen "$1" "Introduzca el codigo de socio"
    keys "$1" "$3" Enter
    wait_screen "$1" "este so"
    keys "$1" s Enter
    wait_screen "$1" "PULSE UNA TECLA PARA CONTINUAR"
    keys "$1" Space Space
    wait_screen "$1" "Pelicula alquilada"
    keys "$1" Space
}
give_back() {
    wait_screen "$1" "Nuevo"
    keys "$1" M-c Up Up Enter
    wait_screen "$1" "Introduzca el n° de pelicula a devolver"
    keys "$1" "$2" Enter
    wait_screen "$1" "¿Devolver? (S/N)"
    keys "$1" s
    wait_screen "$1" "Pelicula devuelta"
    keys "$1" Space
}
shops_of() {
    curl -s "$base/api/movies?q=$1" | python3 -c '
import json, sys
for item in json.load(sys.stdin)["items"]:
    if item["code"] == int(sys.argv[1]):
        print(" ".join("%s:%s" % (s["shop"], "in" if s["available"] else "out") for s in item["shops"]))' "$2"
}

sleep 2
echo "== Tesis (108) before: $(shops_of tesis 108)"
start=$(now)
rent Centro 108 15
until [ "$(shops_of tesis 108)" = "Centro:out Norte:in Sur:in" ]; do sleep 0.01; done
end=$(now)
echo "rented at Centro's counter; the catalogue shows $(shops_of tesis 108) after $(echo "($end - $start) * 1000" | bc -l | xargs printf '%.0f') ms (the keys of the rental included)"
chromium_options=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/chromium" --window-size=1200,700
    --hide-scrollbars)
[ "$(id -u)" = 0 ] && chromium_options+=(--no-sandbox)
chromium "${chromium_options[@]}" --dump-dom "$base/?q=tesis" 2>/dev/null >"$work/page.html"
python3 - "$work/page.html" <<'PY'
import re, sys, html
text = re.sub(r"<[^>]+>", " ", open(sys.argv[1]).read())
text = html.unescape(re.sub(r"\s+", " ", text))
for words in ("Disponible en", "Alquilada en"):
    at = text.find(words)
    print("the page in chromium says:", text[at:at + 40].strip() if at >= 0 else "(no %s)" % words)
PY
# The row shows the film at the shop the filter names: out at Centro, in at Norte.
for shop in Centro Norte; do
    picture="${screenshot%.png}-$shop.png"
    chromium "${chromium_options[@]}" --screenshot="$picture" "$base/?q=tesis&shop=$shop" 2>/dev/null
    echo "screenshot: $picture"
done

# Given back at the counter: the time until the catalogue shows it in again.
wait_screen Centro "Nuevo"
give_back Centro 108
start=$(now)
until [ "$(shops_of tesis 108)" = "Centro:in Norte:in Sur:in" ]; do sleep 0.01; done
end=$(now)
echo "given back at Centro's counter: the catalogue showed it in again $(echo "($end - $start) * 1000" | bc -l | xargs printf '%.0f') ms after the return's last key"

# The chain's report against the shops' own; the counters left first, and the publishers caught up.
for shop in Centro Norte Sur; do keys "$shop" M-e; done
sleep 3
"$merlanto" report --database "$chain" >"$work/chain-report.txt"
grep '^TOTAL' "$work/chain-report.txt"
sum=(0 0 0 0 0 0 0 0)
for shop in Centro Norte Sur; do
    own=$("$merlanto" -C "$work/$shop" report | grep '^TOTAL' | tr -s ' ' | cut -d' ' -f2-)
    mine=$(grep "^TOTAL *$shop " "$work/chain-report.txt" | tr -s ' ' | cut -d' ' -f3-)
    [ "$own" = "$mine" ] && echo "$shop: the chain's row equals the shop's own report ($own)" ||
        echo "$shop: DIFFERENT: own $own, chain $mine"
    read -r -a figures <<<"$own"
    for i in "${!figures[@]}"; do sum[i]=$((sum[i] + figures[i])); done
done
chain_total=$(grep '^TOTAL *chain ' "$work/chain-report.txt" | tr -s ' ' | cut -d' ' -f3-)
[ "$chain_total" = "${sum[*]}" ] && echo "the chain's total is the sum of the three: $chain_total" ||
    echo "the chain's total $chain_total is NOT the sum ${sum[*]}"

# Centro lost, and rebuilt from the database.
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
cp -a "$work/Centro" "$work/Centro-as-it-was"
rm -rf "$work/Centro"
mkdir "$work/Centro"
"$merlanto" restore --database "$chain" --shop Centro -C "$work/Centro"
for file in nuevas.mto juegos.mto socios.mto merlanto.log; do
    if cmp "$work/Centro-as-it-was/$file" "$work/Centro/$file"; then echo "cmp $file: equal"; fi
done
