#!/usr/bin/env bash
# Takes the README's pictures again, in a real terminal: xterm at 80x25 on a virtual display
# (Xvfb), the keys typed through the X server as a keyboard would type them. The terminal's 16
# colours are set to those of the PC's text screen the program was drawn for.
#   take-screenshots.sh MERLANTO OUTPUT_DIR
# Writes OUTPUT_DIR/screen-first.png (the first screen) and OUTPUT_DIR/screen-menu.png (the
# menu Cambios open). Needs xvfb, xterm, xdotool and imagemagick (make screenshots installs them).
set -euo pipefail
merlanto=$(realpath "$1")
output=$(realpath "$2")
work=$(mktemp -d)
mkdir "$work/shop"

# The terminal has usually ended with the program; the display server never ends by itself.
cleanup() {
    for process in ${terminal:-} ${server:-}; do
        kill "$process" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

palette=(
    '#000000' '#aa0000' '#00aa00' '#aa5500' '#0000aa' '#aa00aa' '#00aaaa' '#aaaaaa'
    '#555555' '#ff5555' '#55ff55' '#ffff55' '#5555ff' '#ff55ff' '#55ffff' '#ffffff'
)
resources=(-xrm 'XTerm*metaSendsEscape: true' -xrm 'XTerm*cursorBlink: false')
for i in "${!palette[@]}"; do
    resources+=(-xrm "XTerm*color$i: ${palette[$i]}")
done

xterm -geometry 80x25 -fa 'DejaVu Sans Mono' -fs 13 -bg black -fg '#aaaaaa' -b 0 -bw 0 \
    -tn xterm-256color -T merlanto "${resources[@]}" \
    -e sh -c 'cd "$1" && exec "$2"' sh "$work/shop" "$merlanto" &
terminal=$!

window=$(xdotool search --sync --name '^merlanto$' | head -1)
# With no window manager the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 5 5
sleep 2

shot() {
    import -window "$window" "png:$output/$1"
    echo "$output/$1"
}
shot screen-first.png
xdotool key alt+c
sleep 1
shot screen-menu.png
xdotool key Escape
sleep 0.5
xdotool key alt+e
