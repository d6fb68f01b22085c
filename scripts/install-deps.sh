#!/usr/bin/env bash
# Installs the Debian packages that building and testing Merlanto need, when they are missing.
# As root it installs them with apt-get; otherwise it names what to install and fails.
set -euo pipefail

packages=(g++ make cmake pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux clang-format
          clang libclang-rt-14-dev ncurses-term libcli11-dev nlohmann-json3-dev)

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
    apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root with:  apt-get install -y ${missing[*]}" >&2
    exit 1
fi
