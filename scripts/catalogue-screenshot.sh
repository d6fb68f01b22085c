#!/usr/bin/env bash
# Takes the README's picture of the customers' catalogue on a phone-sized window (390 x 844):
# the demo shop of demo-shop.sh served by the built program, photographed by Debian's chromium
# headless, into docs/catalogue-phone.png.
#   catalogue-screenshot.sh [build] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=$(realpath -m "${2:-docs/catalogue-phone.png}")
merlanto=$(realpath "$build/merlanto")
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

scripts/demo-shop.sh "$merlanto" "$work/shop"
(cd "$work/shop" && exec "$merlanto" serve --listen 127.0.0.1:0 2>"$work/serve.err") &
server=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/serve.err" 2>/dev/null && break
    sleep 0.1
done
url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/serve.err")

# The browser's sandbox refuses to start as root; an ordinary user keeps it.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" "${sandbox[@]}" --hide-scrollbars \
    --window-size=390,844 --screenshot="$output" "$url" 2>/dev/null
echo "$output"
