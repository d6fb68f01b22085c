#!/usr/bin/env bash
# Installs the Debian packages that one kind of work needs, when they are missing:
#   install-deps.sh PURPOSE...
# Each purpose brings its own list only, so a make target names every purpose it needs (make
# test: run test). Not as root, apt-get runs through sudo; when sudo is missing or refuses, the
# script prints the command to run as root and fails (see as-root.sh).
# Package names carry no release version, so the same lists serve Debian 12 and 13.
set -euo pipefail

# Building and running the program (make run, make install).
run_packages=(
    g++ make cmake ninja-build pkg-config # the compiler and the build
    libncurses-dev            # the terminal library (ncursesw)
    libcli11-dev              # command-line options
    nlohmann-json3-dev        # JSON for the export and the history
    libcpp-httplib-dev        # HTTP for the catalogue server
    gettext                   # the catalogues of the command line's messages (msgfmt)
    libpq-dev                 # the chain's PostgreSQL database (libpq)
    libxxhash-dev             # the digests that tell a published record from a changed one
)
# The tests (make test, make test-sanitized; the sanitizers' runtime comes with g++).
test_packages=(
    libgtest-dev libgmock-dev # unit and behaviour tests
    tmux ncurses-term         # end-to-end tests in a real terminal, with its terminal descriptions
    mandoc groff-base         # the manual page's lint, with both formatters
    dpkg-dev file             # the package test (dpkg-shlibdeps, and file for CPack)
    lintian                   # the package as Debian's checker reads it
    chromium chromium-driver  # the catalogue in a real headless browser
    libcpp-httplib-dev        # the HTTP clients of the catalogue's tests
    locales                   # the Spanish and English locales the tests speak (locale-gen)
    poppler-utils             # the report printed to PDF, read back (pdftotext)
    postgresql                # the chain's tests start PostgreSQL servers of their own
)
# make fuzz, make fuzz-smoke: the fuzz targets, built with clang and its sanitizer runtime
fuzz_packages=(
    clang libclang-rt-dev
)
# make check-format
format_packages=(
    clang-format
)
# make tidy
tidy_packages=(
    clang-tidy
)
# make bench
bench_packages=(
    libbenchmark-dev          # the micro-benchmarks
    strace dialog             # the terminal output benchmark: its trace, and a peer to compare
    tmux python3 time         # the whole-program figures: a real terminal, timings
    sqlite3 jq                # the command line's peers in the benchmarks
    libsqlite3-dev wspanish   # the catalogue's search next to sqlite3's, on a real vocabulary
    wrk nginx curl            # the catalogue server under load, next to a static server
    postgresql                # the chain's figures: a server of their own, and psql beside publish
)
# make deb
deb_packages=(
    dpkg-dev file             # dpkg-shlibdeps for the dependencies, file for CPack
)
# make screenshots: the README's pictures, taken in xterm on a virtual display
screenshots_packages=(
    xvfb xterm xdotool        # the display, the terminal and the keys typed into it
    imagemagick               # the picture of the window
    fonts-dejavu-core         # a font with every glyph of the screen
    chromium python3          # the catalogue on a phone-sized window, and its demo shop
)

if [ $# -eq 0 ]; then
    echo "usage: $0 PURPOSE... (run, test, fuzz, format, tidy, bench, deb, screenshots)" >&2
    exit 2
fi

packages=()
for purpose in "$@"; do
    if ! declare -p "${purpose}_packages" >/dev/null 2>&1; then
        echo "$0: unknown purpose '$purpose' (run, test, fuzz, format, tidy, bench, deb, screenshots)" >&2
        exit 2
    fi
    declare -n list="${purpose}_packages"
    packages+=("${list[@]}")
done

missing=()
for p in "${packages[@]}"; do
    if [[ " ${missing[*]} " == *" $p "* ]]; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing the missing Debian packages: ${missing[*]}" >&2
as_root="$(dirname "$0")/as-root.sh"
export DEBIAN_FRONTEND=noninteractive
status=0
"$as_root" apt-get install -y "${missing[@]}" || status=$?
if [ "$status" -eq 126 ]; then
    exit 1
fi
if [ "$status" -ne 0 ]; then
    # The package lists of a fresh machine may be missing or out of date.
    "$as_root" apt-get update
    "$as_root" apt-get install -y "${missing[@]}"
fi
