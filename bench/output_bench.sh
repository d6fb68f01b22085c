#!/usr/bin/env bash
# What a screen update costs on the wire: bytes and write() calls to the terminal per typed
# letter, per Down in a pull-down, per movie card, per SIGWINCH that leaves the size as it was,
# for a storm of 100 resizes at once and for 100 resizes 5 ms apart (a window dragged); next to
# ncurses' dialog, measured on the same kind of pseudo-terminal in the same run. The writes are
# counted from a system call trace (strace), only those to the terminal.
#   [MERLANTO=program] output_bench.sh [build] [TERM...]
#   (TERMs: xterm-256color and tmux-256color unless given; MERLANTO: another build, to compare)
set -euo pipefail
build=${1:-build}
shift || true
terms=("$@")
[ ${#terms[@]} -gt 0 ] || terms=(xterm-256color tmux-256color)
driver="$(realpath "$build/bench/pty_driver")"
# MERLANTO: another build of the program, to compare.
program="$(realpath "${MERLANTO:-$build/merlanto}")"
for tool in strace dialog; do
    command -v "$tool" >/dev/null || { echo "output_bench: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# One movie, code 7, for the card.
cat > movies.csv <<'CSV'
code,title,year,genre,duration,director,cast,rating,quantity,price,status,renterCode,returnDate
7,Titanic,1997,Drama,194 min,James Cameron,Leonardo DiCaprio y Kate Winslet,3,2 copias,350,Disponible,0,0
CSV
"$program" import movies movies.csv >/dev/null
# Two pages of text for dialog's text box, as long as two movie cards.
for i in $(seq 1 40); do echo " Linea $i de la ficha: Titanic, 1997, Drama, James Cameron"; done > card.txt

# Runs `script` against the command on a pseudo-terminal of 80x25 under strace, and prints per
# mark: its label, the bytes the program sent and its write() calls to the terminal.
measure() {
    local term=$1 script=$2
    shift 2
    strace -f -qq -ttt -y -e trace=write,writev -e signal=none -o trace.txt \
        "$driver" "$term" -- "$@" < "$script" > marks.txt
    awk '
        FNR == NR {
            for (i = 2; i <= NF; i++) {
                split($i, kv, "=")
                if (kv[1] == "bytes") bytes[FNR] = kv[2]
                if (kv[1] == "at") at[FNR] = kv[2]
            }
            label[FNR] = $1
            marks = FNR
            next
        }
        /(write|writev)\([0-9]+<\/dev\/pts\// {
            for (m = 1; m <= marks; m++)
                if ($2 < at[m]) { writes[m]++; break }
        }
        END {
            for (m = 1; m <= marks; m++)
                if (label[m] !~ /^-/)
                    printf "  %-18s %7d bytes %4d writes\n", label[m], bytes[m], writes[m] + 0
        }' marks.txt trace.txt
}

cat > merlanto.script <<'SCRIPT'
quiet 400
mark first_screen
send 1b 63
quiet 300
mark open_pull_down
send 1b 4f 42
quiet 300
mark down_in_pull_down
send 1b
quiet 300
mark -close
send 1b 6c
quiet 300
send 1b 4f 42
quiet 150
send 1b 4f 42
quiet 150
send 0d
quiet 300
mark -search_question
send 37
quiet 200
send 0d
quiet 400
mark movie_card
send 20
quiet 300
send 20
quiet 400
mark -back_on_the_menus
send 1b 73
quiet 300
send 1b 4f 41
quiet 150
send 0d
quiet 400
mark -new_member
send 41
quiet 300
mark typed_letter
send 6e
quiet 300
mark next_letter
winch
quiet 400
mark same_size_sigwinch
storm 100
quiet 600
mark storm_of_100
storm 100 5
quiet 600
mark 100_resizes_5ms_apart
SCRIPT

cat > dialog-input.script <<'SCRIPT'
quiet 400
mark first_screen
send 41
quiet 300
mark typed_letter
send 6e
quiet 300
mark next_letter
winch
quiet 400
mark same_size_sigwinch
storm 100
quiet 600
mark storm_of_100
storm 100 5
quiet 600
mark 100_resizes_5ms_apart
SCRIPT

cat > dialog-menu.script <<'SCRIPT'
quiet 400
mark first_screen
send 1b 4f 42
quiet 300
mark down_in_menu
SCRIPT

cat > dialog-text.script <<'SCRIPT'
quiet 400
mark first_screen
send 1b 5b 36 7e
quiet 400
mark next_page_of_text
SCRIPT

for term in "${terms[@]}"; do
    echo "== merlanto ($term)"
    measure "$term" merlanto.script "$program"
    echo "== dialog $(dialog --version | awk '{print $2}') ($term): an input box"
    measure "$term" dialog-input.script dialog --inputbox "Escriba el nombre completo" 10 60
    echo "== dialog ($term): a menu of five items"
    measure "$term" dialog-menu.script dialog --menu "Cambios" 17 40 5 1 "Alquilar pelicula" \
        2 "Devolver pelicula" 3 "Cambiar datos pelicula" 4 "Alquilar juego" 5 "Devolver juego"
    echo "== dialog ($term): a text box of 80x22, one page down (as a card replaces a card)"
    measure "$term" dialog-text.script dialog --textbox card.txt 22 80
done
