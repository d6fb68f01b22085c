#!/usr/bin/env bash
# The Spanish manual page as a reader finds it: installed by the install rules (into a staging
# folder), `man -L es merlanto` shows it, with every subcommand of the program's own --help in its
# SINOPSIS; `man -L en` still shows the English one.
#   manual-spanish.sh BUILD_DIR MERLANTO
set -uo pipefail
build=$1
merlanto=$2
command -v man >/dev/null 2>&1 || { echo "man is not installed"; exit 77; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
pages="$stage/usr/share/man"
[ -f "$pages/es/man1/merlanto.1.gz" ] || fail "the install rules put no share/man/es/man1/merlanto.1.gz"
spanish=$(MANPATH="$pages" MANWIDTH=200 man -L es merlanto 2>&1 | col -b)
english=$(MANPATH="$pages" MANWIDTH=200 man -L en merlanto 2>&1 | col -b)
grep -q '^NOMBRE' <<<"$spanish" || fail "man -L es merlanto is not the Spanish page: $(head -3 <<<"$spanish")"
grep -q 'lleva un pequeño videoclub desde un terminal' <<<"$spanish" ||
    fail "the Spanish page's name line is not there"
grep -q '^NAME' <<<"$english" || fail "man -L en merlanto is not the English page"

synopsis=$(awk '/^SINOPSIS/ { inside = 1; next } /^[A-Z]/ { inside = 0 } inside' <<<"$spanish")
subcommands=$("$merlanto" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
for subcommand in $subcommands; do
    grep -qE "merlanto[[:space:]]+(\[-C[[:space:]]+CARPETA\][[:space:]]+)?$subcommand([[:space:]]|$)" \
        <<<"$synopsis" ||
        fail "the Spanish SINOPSIS lacks merlanto $subcommand"
done

[ "$failures" -eq 0 ] || exit 1
echo "man -L es merlanto shows the Spanish page, with every subcommand"
