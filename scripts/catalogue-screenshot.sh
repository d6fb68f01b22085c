#!/usr/bin/env bash
# Takes the README's pictures of the customers' catalogue in Debian's chromium, headless: the demo
# shop of demo-shop.sh served by the built program, on a phone (390 x 844), a tablet (768 x 1024)
# and a desktop (1280 x 800), into FOLDER/catalogue-phone.png, -phone-search.png, -tablet.png and
# -desktop.png.
#   catalogue-screenshot.sh [build] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=$(realpath -m "${2:-docs}")
merlanto=$(realpath "$build/merlanto")
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$folder"
scripts/demo-shop.sh "$merlanto" "$work/shop"
(cd "$work/shop" && exec "$merlanto" serve --listen 127.0.0.1:0 --name "Videoclub Centro" \
    --currency pts 2>"$work/serve.err") &
server=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/serve.err" 2>/dev/null && break
    sleep 0.1
done
url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/serve.err")

# The browser's sandbox refuses to start as root; an ordinary user keeps it.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
# A window is never narrower than 500 CSS pixels, and scripts in the page see 500; the picture
# itself is laid out at the size asked for (the same, pixel for pixel, as the page in a frame of
# exactly 390 CSS pixels).
shoot() {
    local size=$1 target=$2 name=$3
    chromium --headless --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/profile" "${sandbox[@]}" --hide-scrollbars \
        --window-size="$size" --screenshot="$folder/$name" "$url$target" 2>/dev/null
    echo "$folder/$name"
}
shoot 390,844 "" catalogue-phone.png
shoot 390,844 "?q=ana&genre=Drama&sort=available" catalogue-phone-search.png
shoot 768,1024 "" catalogue-tablet.png
shoot 1280,800 "" catalogue-desktop.png
