#!/usr/bin/env bash
# Installs the Debian packages Merlanto needs, when they are missing:
#   install-deps.sh run    what building and running the program needs
#   install-deps.sh test   that, and what the tests, checks and benchmarks need
# As root it installs them with apt-get; otherwise it names what to install and fails.
# Package names carry no release version, so the same list serves Debian 12 and 13.
set -euo pipefail

run_packages=(
    g++ make cmake ninja-build pkg-config # the compiler and the build
    libncurses-dev            # the terminal library (ncursesw)
    libcli11-dev              # command-line options
    nlohmann-json3-dev        # JSON for the export and the history
    libcpp-httplib-dev        # HTTP for the catalogue server
)
test_packages=(
    libgtest-dev libgmock-dev # unit and behaviour tests
    tmux ncurses-term         # end-to-end tests in a real terminal, with its terminal descriptions
    clang libclang-rt-dev     # fuzz targets and the sanitizer runtime
    clang-format clang-tidy   # format and static checks
    mandoc groff-base         # the manual page's lint, with both formatters
    libbenchmark-dev          # benchmarks
    chromium chromium-driver  # the catalogue in a real headless browser
    wrk nginx                 # the catalogue server's load figures, next to a static server
)

case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y "${missing[@]}" ||
        { apt-get update && apt-get install -y "${missing[@]}"; }
else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root with:  apt-get install -y ${missing[*]}" >&2
    exit 1
fi
