#!/usr/bin/env bash
# Whole-program figures on a pseudo-terminal (TERM=xterm-256color unless given): bytes of the
# first screen, time to it, CPU and wake-ups while waiting on the menu bar and in an open
# pull-down, and the time from Down in a pull-down to its new highlight.
#   terminal_bench.sh [build] [TERM] [program]   (program: another merlanto, to compare)
set -euo pipefail
build=${1:-build}
term=${2:-xterm-256color}
driver_abs="$(realpath "$build/bench/pty_driver")"
program="$(realpath "${3:-$build/merlanto}")"
probe="$(realpath "$build/bench/repaint_probe")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "== first screen and idle menu bar, 30 s ($term)"
"$driver_abs" "$term" -- "$program" <<'SCRIPT'
quiet 300
mark first_screen
idle 30000
mark idle_menu_bar_30s
send 1b 65
quiet 300
mark leave
SCRIPT

echo "== one changed cell ($term)"
"$driver_abs" "$term" -- "$probe" <<'SCRIPT'
quiet 300
mark first_screen
send 20
quiet 200
mark one_cell
send 71
quiet 200
SCRIPT

echo "== menus ($term)"
"$driver_abs" "$term" -- "$program" <<'SCRIPT'
quiet 300
mark first_screen
send 1b 63
quiet 200
mark open_cambios
send 1b 4f 42
quiet 200
mark one_down
idle 30000
mark pull_down_open_30s
latency 50 30 1b 4f 42
send 1b
quiet 300
mark escape
send 1b 65
quiet 200
SCRIPT
