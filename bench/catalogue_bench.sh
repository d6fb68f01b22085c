#!/usr/bin/env bash
# The catalogue server under load: 100,000 movies (143 MB), 50 keep-alive connections on
# loopback, each run bounded in time (10 s) and in count (a cap per wrk thread that a run does
# not reach); next to nginx serving a static file of the first page's size in the same run. The
# servers run on cores 0 and 1, wrk on cores 2 and 3. The server's peak memory (VmHWM) before
# and after the runs, and its resident size sampled while they run.
#   catalogue_bench.sh [build] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
merlanto="$(realpath "$build/merlanto")"
make="$(realpath "$build/bench/shop_data_make")"
work=$(mktemp -d)
server=""
nginx_pid=""
sampler=""
cleanup() {
    [ -n "$sampler" ] && kill "$sampler" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for tool in wrk nginx curl taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh)" >&2; exit 1; }
done

mkdir -p "$work/shop" "$work/www" "$work/nginx"
# nginx's workers run as another user when it starts as root: they must reach the page.
chmod 755 "$work" "$work/www"
"$make" "$work/shop" 100000
cat "$work/shop/nuevas.mto" >/dev/null

# The server, and the port it got.
(cd "$work/shop" && exec taskset -c 0,1 "$merlanto" serve --listen 127.0.0.1:0 2>"$work/serve.err") &
server=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/serve.err" 2>/dev/null && break
    sleep 0.1
done
port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/serve.err" | grep -o '[0-9]*$')
base="http://127.0.0.1:$port"
status() { grep -E "^$1:" "/proc/$server/status" | awk '{print $2}'; }
echo "== 100,000 movies ($(stat -c %s "$work/shop/nuevas.mto") bytes); server pid $server"
echo "server ready: VmHWM $(status VmHWM) kB, VmRSS $(status VmRSS) kB"

# nginx with the first page as a static file of the same size, on a port of its own.
curl -s "$base/" >"$work/www/page.html"
static_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
static="http://127.0.0.1:$static_port/page.html"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/nginx;
    proxy_temp_path $work/nginx;
    fastcgi_temp_path $work/nginx;
    uwsgi_temp_path $work/nginx;
    scgi_temp_path $work/nginx;
    keepalive_requests 1000;
    sendfile on;
    server { listen 127.0.0.1:$static_port; root $work/www; }
}
CONF
taskset -c 0,1 nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
sleep 1

# A cap on the responses of each wrk thread, so that no run is unbounded in count.
cat >"$work/bounded.lua" <<'LUA'
local limit = 0
local count = 0
function init(args) limit = tonumber(args[1]) or 0 end
function response(status, headers, body)
    count = count + 1
    if count >= limit then wrk.thread:stop() end
end
LUA

# Resident size of the server while the runs go on.
(while kill -0 "$server" 2>/dev/null; do status VmRSS >>"$work/rss"; sleep 0.25; done) &
sampler=$!

run() {
    local label=$1 url=$2
    local out
    out=$(taskset -c 2,3 wrk -t2 -c50 -d"${seconds}s" --latency -s "$work/bounded.lua" "$url" \
        -- 2000000)
    local median p99 rate requests errors
    median=$(awk '$1 == "50%" {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    rate=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
    requests=$(awk '/requests in/ {print $1}' <<<"$out")
    errors=$(grep -E 'Non-2xx|Socket errors' <<<"$out" | tr -s ' ' | paste -sd ';' || true)
    printf '%-34s median %8s  p99 %8s  %10s req/s  %9s requests %s\n' \
        "$label" "$median" "$p99" "$rate" "$requests" "$errors"
    echo "$rate" >>"$work/rates-$3"
}

echo "== $(nproc) cores here; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# nginx before and after the catalogue's runs, so that a change of the machine's load shows.
run "nginx static ($(stat -c %s "$work/www/page.html") B)" "$static" nginx
run "first page /" "$base/" first
run "search q=12345 (1 movie)" "$base/api/movies?q=12345" search
run "search q=directora+99 (1,111)" "$base/api/movies?q=directora+99" search
run "search q=pelicula (100,000)" "$base/api/movies?q=pelicula" search
run "filters genre, year, available" "$base/?genre=Comedia+dramatica&year=1999&available=1" filter
run "nginx again" "$static" nginx
kill "$sampler" 2>/dev/null || true
sampler=""
python3 - "$work" <<'PY'
import sys
rates = lambda name: [float(line) for line in open(f"{sys.argv[1]}/rates-{name}")]
nginx = sum(rates("nginx")) / len(rates("nginx"))
first = rates("first")[0]
print(f"first page / next to nginx (the mean of its two runs, {nginx:.0f} req/s): "
      f"{first / nginx:.2f} x (target at least 0.5)")
PY
echo "server after the runs: VmHWM $(status VmHWM) kB, VmRSS $(status VmRSS) kB;" \
     "VmRSS while they ran $(sort -n "$work/rss" | head -1) to $(sort -n "$work/rss" | tail -1) kB"
